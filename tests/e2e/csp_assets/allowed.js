"use strict";

// Runs first, so it can count the refusals of the inline scripts that follow it. Violation events arrive
// as tasks of their own, possibly after the document has been parsed, so the title is written again on
// each one and settles once every refusal has been reported.
window.cspFindings = { external: "ran", hashed: "refused", inline: "refused", violations: 0 };

const report = () => {
  const findings = window.cspFindings;
  document.title = `csp external=${findings.external} hashed=${findings.hashed} inline=${findings.inline} `
    + `violations=${findings.violations}`;
};

document.addEventListener("securitypolicyviolation", () => {
  window.cspFindings.violations += 1;
  report();
});
document.addEventListener("DOMContentLoaded", report);
