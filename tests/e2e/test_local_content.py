"""Local content in the real web view: the bridge object the site's pages see, the loader page that
replaces itself with the site, its retry block when the site cannot be reached, and the policy header that
local pages are served with."""

import json
import os
import re
import subprocess
import time

from harness import E2EFailure, Response, page_html, wait_until
from harness.util import run

VERSION = "1.1.0"
LOADER_TITLE = "كافيتا"

# The loader page's colours, which a screen capture shows exactly where they fill an area.
CANVAS = "#F3EFE7"
INK = "#141414"
MARK_TEAL = "#138C77"
RULE = "#DCD5C9"


def configure(h):
    h.site.page("/", title="Staff home", host=h.primary_host)


# What the loader page shows, from a capture of the window's client area.

def _colour_counts(h, window):
    """Pixels per colour ("#RRGGBB") in the window's client area, and the area's pixel count."""
    geometry = h.geometry(window)
    capture = os.path.join(h.test_dir, "capture.png")
    h.desktop.screenshot(capture)
    histogram = run(["convert", capture, "-crop", f"{geometry.width}x{geometry.height}+{geometry.x}+{geometry.y}",
                     "+repage", "-depth", "8", "-format", "%c", "histogram:info:-"])
    counts = {colour.upper(): int(count)
              for count, colour in re.findall(r"^\s*(\d+):\s*\([^)]*\)\s*(#[0-9A-Fa-f]{6})", histogram, re.M)}
    return counts, geometry.width * geometry.height


def _loader_look(h, window):
    """The loader's visible parts: the share of the ivory background, and pixel counts of the mark's
    teal square, of the ink that fills the pill button, and of the rule above the retry block."""
    counts, total = _colour_counts(h, window)
    return {"ivory": counts.get(CANVAS, 0) / total, "mark": counts.get(MARK_TEAL, 0),
            "ink": counts.get(INK, 0), "rule": counts.get(RULE, 0)}


def _shows_loader(look):
    # The 96 x 96 mark is mostly its teal square; the page is mostly ivory.
    return look["ivory"] > 0.5 and look["mark"] > 4000


def _shows_retry_block(look):
    # The filled pill button is far more ink than the heading's letters, and the rule is a long line.
    return look["ink"] > 3000 and look["rule"] > 150


# The bridge object on a site page.

# Hostile page code against the bridge object: (source, the error it raises in sloppy code, in strict
# code); "none" when it raises nothing. None of it may change what the page sees afterwards.
TAMPERING = [
    ("kavettaDesktop = {version: '0.0.0'}", "none", "TypeError"),
    ("window.kavettaDesktop = {site: 'https://evil.example/'}", "none", "TypeError"),
    ("kavettaDesktop.version = '0.0.0'", "none", "TypeError"),
    ("kavettaDesktop.site = 'https://evil.example/'", "none", "TypeError"),
    ("kavettaDesktop.moves = false", "none", "TypeError"),
    ("kavettaDesktop.added = 1", "none", "TypeError"),
    ("delete kavettaDesktop.site", "none", "TypeError"),
    ("delete window.kavettaDesktop", "none", "TypeError"),
    ("Object.defineProperty(window, 'kavettaDesktop', {value: {site: 'https://evil.example/'}})",
     "TypeError", "TypeError"),
    ("Object.defineProperty(window, 'kavettaDesktop', {get: function () { return {}; }})",
     "TypeError", "TypeError"),
    ("Object.defineProperty(kavettaDesktop, 'site', {value: 'https://evil.example/'})", "TypeError", "TypeError"),
    ("Object.setPrototypeOf(kavettaDesktop, {site: 'https://evil.example/'})", "TypeError", "TypeError"),
]

TAMPERING_SCRIPT = """
var original = window.kavettaDesktop;
var outcomes = [];
%(cases)s.forEach(function (source) {
  var outcome = {source: source};
  [['sloppy', ''], ['strict', "'use strict';\\n"]].forEach(function (mode) {
    try {
      new Function(mode[1] + source)();
      outcome[mode[0]] = 'none';
    } catch (error) {
      outcome[mode[0]] = error.name;
    }
  });
  outcomes.push(outcome);
});
e2eReport('tampering', {outcomes: outcomes, after: e2eBridge(), same: window.kavettaDesktop === original});
"""


def test_site_page_sees_a_frozen_bridge_object_that_no_page_code_changes_and_frames_lack(h):
    h.site.page("/", title="Staff home", host=h.primary_host, body='<iframe src="/frame"></iframe>',
                script=TAMPERING_SCRIPT % {"cases": json.dumps([source for source, _, _ in TAMPERING])})
    h.site.page("/frame", title="Frame", host=h.primary_host)

    h.step("starting the app and waiting for the site's page")
    app = h.start_app()
    h.wait_for_window(app)
    load = h.wait_for_report("load", match=lambda r: r["top"] and r["data"]["title"] == "Staff home")

    h.step("checking the bridge object the page found")
    bridge = load["data"]["bridge"]
    expected = {"type": "object", "present": True, "keys": ["version", "site", "moves"], "frozen": True,
                "version": VERSION, "site": h.primary_site, "moves": True,
                "descriptor": {"writable": False, "enumerable": False, "configurable": False, "hasValue": True}}
    h.expect(bridge == expected, f"the page saw {bridge}, not {expected}")

    h.step("checking that tampering changed nothing")
    tampering = h.wait_for_report("tampering")["data"]
    wrong = [(outcome, sloppy, strict) for outcome, (_, sloppy, strict) in zip(tampering["outcomes"], TAMPERING)
             if (outcome["sloppy"], outcome["strict"]) != (sloppy, strict)]
    h.expect(not wrong, "page code met other errors than expected (seen, sloppy, strict): "
             + "; ".join(map(str, wrong)))
    h.expect(tampering["after"] == expected and tampering["same"],
             f"after the tampering the page saw {tampering['after']} (same object: {tampering['same']})")

    h.step("checking the same-origin frame")
    frame = h.wait_for_report("load", match=lambda r: not r["top"])
    h.expect(frame["data"]["bridge"] == {"type": "undefined", "present": False},
             f"the frame saw {frame['data']['bridge']}")


# Going back from the site. Clicks give each step the user activation that WebKit wants before it goes
# back to an entry; the way to a second page and back shows that going back works here at all, and back
# from the site's first page must then stay on the site.
HISTORY_SCRIPT = """
addEventListener('pageshow', function () {
  var visit = Number(sessionStorage.getItem('visit') || 0) + 1;
  sessionStorage.setItem('visit', String(visit));
  e2eReport('history', {visit: visit, length: history.length});
});
"""
HISTORY_CLICK = """
if (sessionStorage.getItem('visit') === '1') {
  location.href = '/second';
} else {
  history.back();
  setTimeout(function () { e2eReport('stayed'); }, 3000);
}
"""


def test_going_back_from_the_site_never_returns_to_the_loader(h):
    h.site.page("/", title="Staff home", host=h.primary_host, script=HISTORY_SCRIPT, on_click=HISTORY_CLICK)
    h.site.page("/second", title="Second page", host=h.primary_host, on_click="history.back();")

    h.step("starting the app and waiting for the site's first page")
    app = h.start_app()
    window = h.wait_for_window(app)
    first = h.wait_for_report("history", match=lambda r: r["data"]["visit"] == 1)
    h.expect(first["data"]["length"] == 1,
             f"the site's first page has {first['data']['length']} history entries: the loader kept its own")

    h.step("going on to the second page and back")
    h.click(window, 100, 100)
    h.wait_for_report("load", match=lambda r: r["data"]["title"] == "Second page")
    h.click(window, 100, 100)
    second = h.wait_for_report("history", match=lambda r: r["data"]["visit"] == 2)
    h.expect(second["data"]["length"] == 2, f"after the second page the history holds {second['data']['length']}")

    h.step("going back from the site's first page")
    h.click(window, 100, 100)
    h.wait_for_report("stayed")
    h.expect(not h.site.reports("history", match=lambda r: r["data"]["visit"] > 2),
             f"the site was opened again: {h.site.reports('history')}")
    titles = h.title_history(window)
    h.expect("Staff home" in titles and LOADER_TITLE not in titles[titles.index("Staff home"):],
             f"the window showed the loader page again: titles {titles}")


# The site does not answer in time. WebKit holds the drawing of the page shown while a navigation of the
# top frame is pending, so these are judged from the screen alone: the loader must be drawn 4 s after the
# launch and its retry block at 14 s, whatever the site does meanwhile. Cases: (name, the site's answer to
# the loader's first attempt, the environment, whether the site's page then comes by itself, whether the
# retry button's labels are measured on the stuck loader).
LOOK_AT_OPENING = 4.0
LOOK_AT_STUCK = 14.0
UNREACHABLE = [
    ("dropped_connection", lambda: Response(drop=True), {}, False, False),
    ("no_answer", lambda: Response(delay=None), {}, False, True),
    # A GPU machine keeps WebKit's accelerated compositing; its drawing is held all the same.
    ("no_answer_composited", lambda: Response(delay=None), {"WEBKIT_DISABLE_COMPOSITING_MODE": "0"}, False, False),
    # On a screen of two device pixels a unit, the loader's picture must be drawn at the page's own size.
    ("no_answer_scaled", lambda: Response(delay=None), {"GDK_SCALE": "2"}, False, False),
    ("answer_after_13_s", lambda: Response(body=page_html("Staff home"), delay=13.0), {}, True, False),
]


def _look_at(h, window, launched, at, name):
    """The loader's look `at` seconds after the launch, with a screenshot of it kept."""
    time.sleep(max(0.0, launched + at - time.monotonic()))
    look = _loader_look(h, window)
    h.screenshot(name)
    return look


def _unreachable_site_test(failing_answer, env, comes_by_itself, measures_labels):
    def test(h):
        h.site.route("/", failing_answer(), host=h.primary_host)

        h.step("starting the app against a site that does not answer")
        launched = time.monotonic()
        app = h.start_app(env=env)
        window = h.wait_for_window(app)
        h.wait_for_request(host=h.primary_host, path="/")

        h.step(f"looking at the screen {LOOK_AT_OPENING:.0f} s after the launch")
        look = _look_at(h, window, launched, LOOK_AT_OPENING, "opening")
        h.expect(_shows_loader(look), f"the loader is not drawn (a blank window?): {look}")
        h.expect(not _shows_retry_block(look), f"the retry block is shown at once: {look}")

        h.step(f"looking at the screen {LOOK_AT_STUCK:.0f} s after the launch")
        look = _look_at(h, window, launched, LOOK_AT_STUCK, "stuck")
        if comes_by_itself:
            # The site's page may already have replaced the loader; if not, the loader shows its block.
            h.expect(h.window_name(window) == "Staff home" or (_shows_loader(look) and _shows_retry_block(look)),
                     f"neither the site's page nor the retry block is on screen: {look}")
            h.step("the pending navigation goes on to the site's page, with no new attempt")
            h.wait_for_title(window, "Staff home", timeout=30)
            h.expect(len(h.site.requests(host=h.primary_host, path="/")) == 1,
                     f"the slow site was asked again: {h.site.requests()}")
            return
        h.expect(_shows_loader(look) and _shows_retry_block(look), f"the retry block is not drawn: {look}")
        if measures_labels:
            _expect_retry_labels_set_apart(h, window)
        titles = h.title_history(window)
        h.expect(set(titles) <= {"Kavetta", LOADER_TITLE} and titles[-1] == LOADER_TITLE,
                 f"another page replaced the loader: titles {titles}")

        h.step("letting the site answer, then pressing Return")
        h.site.route("/", Response(body=page_html("Staff home")), host=h.primary_host)
        attempts = len(h.site.requests(host=h.primary_host, path="/"))
        h.key(window, "Return")
        h.wait_for_request(host=h.primary_host, path="/",
                           match=lambda r: r in h.site.requests(host=h.primary_host, path="/")[attempts:])
        h.wait_for_report("load", match=lambda r: r["top"] and r["data"]["title"] == "Staff home")
        h.wait_for_title(window, "Staff home")
    return test


for _name, _answer, _env, _by_itself, _labels in UNREACHABLE:
    globals()[f"test_unreachable_site_{_name}_keeps_the_loader_and_its_retry_block_on_screen"] = \
        _unreachable_site_test(_answer, _env, _by_itself, _labels)


# The policy of local pages, with the program built around the policy-check page.
CSP_FINDINGS = "csp external=ran hashed=ran inline=refused violations=1"


def test_local_page_policy_is_enforced_by_the_web_view(h):
    probe = os.environ.get("KAVETTA_CSP_PROBE")
    if not probe or not os.access(probe, os.X_OK):
        raise E2EFailure("set KAVETTA_CSP_PROBE to the kavetta_csp_probe program of the build "
                         f"(it is {probe!r}); CTest sets it")

    h.step("starting the program built around the policy-check page")
    app = h.start_app(binary=probe)
    window = h.wait_for_window(app)
    h.wait_for_title(window, CSP_FINDINGS)
    # Every refusal is reported as an event of its own; a late one would change the title once more.
    h.expect(not _later_title(h, window, CSP_FINDINGS), f"the findings changed: {h.title_history(window)}")
    h.expect(not h.site.requests(), f"the policy-check page reached the site: {h.site.requests()}")


def _later_title(h, window, title, settle=2.0):
    """Gives the page a moment after `title` was seen, then returns any title that followed it."""
    time.sleep(settle)
    titles = h.title_history(window)
    return titles[titles.index(title) + 1:]



# How long after it shows the loader a pop-up is closed: before its first picture is asked for, about
# when it is, and while the pictures are renewed.
POP_UP_CLOSED_AFTER = [0.5, 1.0, 1.1, 2.6]


def test_a_popup_sent_to_the_loader_can_be_closed_while_its_pictures_are_on_their_way(h):
    # A site page may send a pop-up to the loader, which then waits on a site that does not answer, with
    # its pictures standing in for it; the window goes while a picture is being taken.
    h.site.page("/", title="Staff home", host=h.primary_host,
                on_click="window.open('/to-loader', '', 'width=600,height=500');")
    h.site.page("/to-loader", title="To the loader", host=h.primary_host,
                script="setTimeout(function () { location.href = 'app://localhost/index.html'; }, 100);")
    app, main = h.start_on_page("Staff home")
    h.site.route("/", Response(delay=None), host=h.primary_host)

    for delay in POP_UP_CLOSED_AFTER:
        h.step(f"a pop-up on the loader, closed {delay} s after it shows it")
        known = h.desktop.windows(app.pid)
        h.click_page(main)
        popup = h.wait_for_new_window(app, known)
        h.wait_for_title(popup, LOADER_TITLE, timeout=10)
        time.sleep(delay)
        h.desktop.close(popup)
        wait_until("the pop-up to go", lambda p=popup: p not in h.desktop.windows(app.pid) or None)
        h.expect(app.running(), f"the app ended with status {app.returncode}: {app.stderr_tail()}")

    h.step("quitting: the program ends normally, with no memory fault on its way")
    h.key(main, "ctrl+q")
    status = app.wait()
    faults = [line for line in app.stderr().splitlines() if "Sanitizer" in line or "runtime error" in line]
    h.expect(status == 0 and not faults, f"the app ended with status {status}: {faults or app.stderr_tail()}")


# The gap between the Arabic label of the retry button and its English part.

def _client_pixels(h, window):
    """The window's client area as rows of (r, g, b)."""
    geometry = h.geometry(window)
    capture = os.path.join(h.test_dir, "gaps.png")
    h.desktop.screenshot(capture)
    raw = subprocess.run(["convert", capture, "-crop", f"{geometry.width}x{geometry.height}+{geometry.x}+{geometry.y}",
                          "+repage", "-depth", "8", "ppm:-"], capture_output=True, check=True).stdout
    # A binary PPM: "P6", width, height, maximum value, one whitespace byte, then the pixels.
    fields = raw.split(maxsplit=4)
    width, height, data = int(fields[1]), int(fields[2]), fields[4]
    return [[tuple(data[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)] for y in range(height)]


def _hex(colour):
    return tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5))


def _near(pixel, colour, tolerance):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, colour))


def _longest_run(numbers):
    """The longest run of consecutive numbers in the sorted list."""
    runs = []
    for number in numbers:
        if runs and runs[-1][-1] == number - 1:
            runs[-1].append(number)
        else:
            runs.append([number])
    return max(runs, key=len, default=[])


def _expect_retry_labels_set_apart(h, window):
    """On the loader showing its retry block: the Arabic and the English label of its button are set apart."""
    h.step("measuring the gap between the retry button's English and Arabic labels")
    rows = _client_pixels(h, window)
    canvas, ink = _hex(CANVAS), _hex(INK)

    # The button is the only wide run of ink. Its Arabic label is drawn in the canvas colour; the English
    # part, at 80 % opacity, never quite reaches it: so each column of the label tells which part it is.
    # A line of text in ink may hold as many ink pixels as a row of the pill, but never for long: the pill
    # is the longest run of such rows.
    button = [rows[y] for y in _longest_run([y for y, row in enumerate(rows)
                                             if sum(1 for p in row if _near(p, ink, 4)) > 120])]
    h.expect(len(button) > 10, f"the button was not found ({len(button)} rows)")
    middle = button[len(button) // 2]
    pill = [x for x, p in enumerate(middle) if _near(p, ink, 4)]
    # Inside the rounded ends, which the padding keeps the label clear of.
    label = range(pill[0] + len(button) // 2, pill[-1] - len(button) // 2)
    arabic = [x for x in label if any(_near(row[x], canvas, 6) for row in button)]
    drawn = [x for x in label if any(not _near(row[x], ink, 60) for row in button)]
    h.expect(arabic and drawn and min(drawn) < min(arabic), "the labels were not found on the button")
    # The English part runs left to right after the Arabic, so it stands to its left; the gap is the last
    # run of undrawn columns before the Arabic label's first full-colour column.
    gap = 0
    for x in range(min(arabic) - 1, min(drawn), -1):
        if x in drawn and gap:
            break
        gap += x not in drawn
    h.step(f"measured {gap} px between the English and the Arabic label")
    h.expect(gap >= 6, f"only {gap} px separate the button's English and Arabic labels")
