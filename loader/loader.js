(() => {
  "use strict";

  // The build writes the primary site address here; it is used when the window's bridge object has none.
  const builtInSite = "@KAVETTA_PRIMARY_SITE@";
  const bridge = window.kavettaDesktop;
  const site = bridge && typeof bridge.site === "string" && bridge.site !== "" ? bridge.site : builtInSite;

  const stuck = document.getElementById("stuck");
  const again = document.getElementById("again");
  const reasons = stuck.querySelectorAll("[data-reason]");
  let timer = null;

  // The retry block tells why the last attempt failed: by default that the site cannot be reached, and
  // what the application learnt of the failure when it tells the page (a certificate that failed the
  // check, the network's answer, a sign-in the attempt waits for). Each attempt starts again from the
  // default.
  const tell = (reason) => {
    const known = Array.prototype.some.call(reasons, (text) => text.dataset.reason === reason);
    reasons.forEach((text) => {
      text.hidden = text.dataset.reason !== (known ? reason : "unreachable");
    });
  };

  // Each attempt starts the wait afresh, so only the last one can bring up the retry block. Replacing the
  // location keeps the loader page out of the history: going back from the site never returns here.
  const open = () => {
    stuck.hidden = true;
    tell("unreachable");
    if (timer !== null) {
      clearTimeout(timer);
    }
    timer = setTimeout(() => {
      timer = null;
      stuck.hidden = false;
      again.focus();
    }, 12000);
    window.location.replace(site);
  };

  again.addEventListener("click", open);
  window.addEventListener("online", open);
  window.addEventListener("kavetta-load-failed", (event) => tell(event.detail));
  // An attempt that ended by the user's own answer (a sign-in cancelled) waits for nothing more: its
  // reason and the retry block come at once.
  window.addEventListener("kavetta-load-stopped", (event) => {
    if (timer !== null) {
      clearTimeout(timer);
      timer = null;
    }
    tell(event.detail);
    stuck.hidden = false;
    again.focus();
  });
  // The window comes back with "#retry" when the web content keeps failing: the retry block at once,
  // and no attempt until the user asks for one. The fragment names no element on purpose: going to a
  // fragment that names one which cannot take the focus (the retry block itself) takes the focus off
  // the button again once the page has loaded. A reload of the page is the user asking, whichever
  // reload it was (the web view's own menu has one): showing the block again would try nothing.
  const [arrival] = performance.getEntriesByType("navigation");
  const reloaded = arrival !== undefined && arrival.type === "reload";
  if (window.location.hash === "#retry" && !reloaded) {
    stuck.hidden = false;
    again.focus();
  } else {
    open();
  }
})();
