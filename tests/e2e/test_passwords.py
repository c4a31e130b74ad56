"""The sign-ins of the site kept in the desktop's keyring: offered once after a sign-in that succeeded, in the
window and not in a dialog; filled in on the site's sign-in form at the user's press alone; never for a page
of another origin; never in a file of the program's; forgotten by the menu's item; and nothing at all without
an open keyring."""

import os
import subprocess
import time
import urllib.parse

from harness import wait_until
from harness.desktop import stop_process
from harness.accessibility import accessible_tree, press, start_accessibility_bus
from harness.site import Response, page_html
from harness.util import run

USER = "staff.member"
PASSWORD = "Corr3ct-horse-7781"
WRONG = "wrong-password-5512"
# The password after the user changed it on the site's own page, as a web application's password change does.
CHANGED = "N3w-battery-staple-0442"
# How long a window is watched for an offer that must not come: the keyring answers in milliseconds.
SETTLE = 2.5


def configure(h):
    start_accessibility_bus(h.desktop)
    h.desktop.start_keyring()


# The page reports what its fields hold whenever it changes, so that a fill before the user's press shows.
SIGN_IN_FORM = """
<form method="post" action="/login" style="font: 20px sans-serif; padding: 80px 20px">
  <p>{error}</p>
  <input id="user" name="username" autocomplete="username" autofocus>
  <input id="password" name="password" type="password" autocomplete="current-password">
  <button type="submit">Sign in</button>
</form>
"""
FIELD_WATCH = """
var e2eSeen = '';
setInterval(function () {
  var now = document.getElementById('user').value + '\\n' + document.getElementById('password').value;
  if (now !== e2eSeen && now !== '\\n') { e2eSeen = now; e2eReport('seen', now.split('\\n')); }
}, 50);
"""


def _sign_in_page(error=""):
    return page_html("Sign in", SIGN_IN_FORM.format(error=error), FIELD_WATCH)


def _serve_sign_in(h, host=None, path="/", account=None):
    """The sign-in of a web application: the form at `path`, sent to "/login", which answers a right password
    with a redirect to "/home" and a wrong one with the form again, as a refused sign-in does. `account`, a
    dict, holds the right password under "password" (PASSWORD unless it says otherwise), so that a test can
    change it as the site's password change does."""
    h.site.route(path, Response(body=_sign_in_page()), host)

    def login(request):
        if request.method != "POST":
            return Response(body=_sign_in_page())
        form = urllib.parse.parse_qs(request.body.decode())
        if form.get("username") == [USER] and form.get("password") == [(account or {}).get("password", PASSWORD)]:
            return Response(status=302, headers=[("Location", "/home")])
        return Response(body=_sign_in_page("The user name or the password was not accepted."))

    h.site.route("/login", login, host)
    h.site.page("/home", title="Home", body="<p>Signed in</p>", on_click=f"location.href = '{path}';", host=host)


def _sign_in(h, window, password, title):
    """Types the user name and the password into the focused form and sends it, as the user does."""
    mark = h.report_mark()
    h.type_text(window, USER)
    h.key(window, "Tab")
    h.type_text(window, password)
    h.key(window, "Return")
    h.wait_for_report_after(mark, "load", match=lambda r: r["data"]["title"] == title)
    h.desktop.wait_for_title(window, title)


def _to_sign_in_page(h, window):
    """From the page after a sign-in, whose click goes back to the sign-in page."""
    mark = h.report_mark()
    h.click_page(window)
    h.wait_for_report_after(mark, "load", match=lambda r: r["data"]["title"] == "Sign in")


def _showing(h, app, role, name):
    return [node for node in accessible_tree(h.desktop, app.pid, own_only=True)
            if node["role"] == role and node.get("showing") and node["name"] == name]


def _buttons(h, app, name):
    return _showing(h, app, "push button", name)


def _wait_for_button(h, app, name):
    wait_until(f"the window to offer {name!r}", lambda: _buttons(h, app, name))


def _expect_no_button(h, app, name, why):
    deadline = time.monotonic() + SETTLE
    while time.monotonic() < deadline:
        h.expect(not _buttons(h, app, name), f"the window offered {name!r} {why}")
        time.sleep(0.25)


def _kept(h):
    """The program's items in the keyring, as (origin, user, password), and nothing of another program.
    secret-tool writes each item's label and secret to its standard output and the item's attributes, in
    the same order of items, to its standard error."""
    completed = subprocess.run(["secret-tool", "search", "--all", "xdg:schema", h.app_id], env=h.desktop.env,
                               capture_output=True, text=True, timeout=10)
    secrets = [line.partition(" = ")[2] for line in completed.stdout.splitlines() if line.startswith("secret = ")]
    attributes = [{}]
    for line in completed.stderr.splitlines():
        key, _, value = line.partition(" = ")
        if not key.startswith("attribute."):
            continue
        if key in attributes[-1]:
            attributes.append({})
        attributes[-1][key] = value
    attributes = [item for item in attributes if item]
    return sorted((item.get("attribute.origin"), item.get("attribute.user"), secret)
                  for item, secret in zip(attributes, secrets))


def _keep(h, origin, user, password, schema=None):
    run(["secret-tool", "store", "--label", "test", "xdg:schema", schema or h.app_id, "origin", origin, "user", user],
        env=h.desktop.env, input_text=password)


def _forget_all(h):
    run(["secret-tool", "clear", "xdg:schema", h.app_id], env=h.desktop.env, check=False)


def _files_holding(root, text):
    found = []
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            try:
                with open(path, "rb") as handle:
                    if text.encode() in handle.read():
                        found.append(path)
            except OSError:
                pass
    return found


def test_a_sign_in_that_succeeded_is_offered_once_kept_in_the_keyring_and_filled_at_the_users_press(h):
    _forget_all(h)
    account = {"password": PASSWORD}
    _serve_sign_in(h, account=account)
    app, window = h.start_on_page("Sign in")
    origin = h.url("/").rstrip("/")

    h.step("signing in with a wrong password: the form comes back, and nothing is offered")
    _sign_in(h, window, WRONG, "Sign in")
    _expect_no_button(h, app, "Keep Password", "after a refused sign-in")

    h.step("signing in with the right password: the window offers to keep it")
    _sign_in(h, window, PASSWORD, "Home")
    _wait_for_button(h, app, "Keep Password")
    h.expect(_buttons(h, app, "Not Now"), "the offer has no Not Now")
    h.screenshot("keep-offer")
    h.expect(_kept(h) == [], f"the keyring kept the sign-in before the user said so: {_kept(h)}")

    h.step("pressing Keep Password: the keyring keeps it, and no file of the program's holds it")
    press(h.desktop, app.pid, "push button", "Keep Password", own_only=True)
    wait_until("the keyring to keep the sign-in", lambda: _kept(h) == [(origin, USER, PASSWORD)])
    h.expect(not _buttons(h, app, "Keep Password"), "the offer stayed after the press")

    h.step("going back to the sign-in page: the window offers to fill, and the page sees nothing before the press")
    mark = h.report_mark()
    _to_sign_in_page(h, window)
    _wait_for_button(h, app, "Fill In")
    h.screenshot("fill-offer")
    time.sleep(1)
    seen = h.site.reports("seen")[mark:]
    h.expect(not seen, f"the page saw the fields filled before the user's press: {seen}")

    h.step("pressing Fill In: the form holds the kept name and password, and signing in offers nothing again")
    press(h.desktop, app.pid, "push button", "Fill In", own_only=True)
    h.wait_for_report_after(mark, "seen", match=lambda r: r["data"] == [USER, PASSWORD])
    mark = h.report_mark()
    h.key(window, "Return")
    h.wait_for_report_after(mark, "load", match=lambda r: r["data"]["title"] == "Home")
    _expect_no_button(h, app, "Keep Password", "for a sign-in the keyring already keeps")

    h.step("the password changed on the site: signing in with the new one offers to keep it in the old one's place")
    account["password"] = CHANGED
    _to_sign_in_page(h, window)
    _sign_in(h, window, CHANGED, "Home")
    _wait_for_button(h, app, "Keep Password")
    press(h.desktop, app.pid, "push button", "Keep Password", own_only=True)
    wait_until("the keyring to keep the new password alone", lambda: _kept(h) == [(origin, USER, CHANGED)])
    h.quit(app, window)
    # The home folder holds the program's and the engine's files, the runtime folder their sockets and the
    # engine's sandbox.
    holding = [path for password in (PASSWORD, CHANGED)
               for path in _files_holding(h.home, password) + _files_holding(h.runtime_dir, password)]
    h.expect(not holding, f"the password is in the program's files: {holding}")


def test_a_page_of_another_origin_in_a_pop_up_is_neither_filled_nor_offered_and_a_site_pop_up_is_filled(h):
    _forget_all(h)
    origin = h.url("/").rstrip("/")
    _keep(h, origin, USER, PASSWORD)
    _serve_sign_in(h, host=h.other_host, path="/signin")
    _serve_sign_in(h, path="/signin")
    # A site pop-up that goes on to another site, as pop-ups may: the site's window.open of another site's
    # address would go to the desktop's browser.
    h.site.redirect("/to-other", h.url("/signin", host=h.other_host))
    targets = [h.url("/to-other"), h.url("/signin")]
    h.site.page("/", title="Start", script=f"var e2eTargets = {targets!r}; var e2eClicks = 0;",
                on_click="window.open(e2eTargets[e2eClicks++], 'w' + e2eClicks);")
    app, window = h.start_on_page("Start")

    h.step("opening another site's sign-in page in a pop-up: nothing is offered to fill")
    mark = h.report_mark()
    h.click_page(window)
    other = h.wait_for_new_window(app, [window])
    h.wait_for_report_after(mark, "load", match=lambda r: r["host"] == h.other_host)
    h.desktop.wait_for_title(other, "Sign in")
    _expect_no_button(h, app, "Fill In", "on another site's page")
    seen = [r for r in h.site.reports("seen")[mark:] if r["host"] == h.other_host]
    h.expect(not seen, f"the other site's page was given the site's sign-in: {seen}")

    h.step("signing in on the other site's page: nothing is offered to keep, and the keyring is as it was")
    h.desktop.activate(other)
    _sign_in(h, other, PASSWORD, "Home")
    _expect_no_button(h, app, "Keep Password", "for another site's sign-in")
    h.expect(_kept(h) == [(origin, USER, PASSWORD)], f"the keyring changed: {_kept(h)}")
    h.close(other)
    wait_until("the pop-up to close", lambda: other not in h.desktop.windows(app.pid, visible=True))

    h.step("opening the site's own sign-in page in a second window: it offers to fill, and fills at the press")
    mark = h.report_mark()
    h.click_page(window)
    second = h.wait_for_new_window(app, [window])
    h.desktop.wait_for_title(second, "Sign in")
    _wait_for_button(h, app, "Fill In")
    h.expect(not h.site.reports("seen")[mark:], "the page saw the fields filled before the press")
    press(h.desktop, app.pid, "push button", "Fill In", own_only=True)
    h.wait_for_report_after(mark, "seen", match=lambda r: r["host"] == h.primary_host and r["data"] == [USER, PASSWORD])


def test_forget_saved_passwords_clears_the_programs_sign_ins_and_no_other_programs(h):
    _forget_all(h)
    _keep(h, h.url("/").rstrip("/"), USER, PASSWORD)
    _keep(h, "https://elsewhere.example", "someone", "another program's secret", schema="org.example.Other")
    h.site.page("/", title="Plain")
    app, window = h.start_on_page("Plain")
    h.expect(len(_kept(h)) == 1, f"the keyring holds {_kept(h)}")
    h.step("choosing Forget Saved Passwords in the application's menu")
    h.key(window, "alt+k")
    h.key(window, "f")
    wait_until("the program's sign-ins to be forgotten", lambda: _kept(h) == [])
    wait_until("the window to say so", lambda: _showing(h, app, "label", "The saved passwords are forgotten."))
    other = run(["secret-tool", "lookup", "xdg:schema", "org.example.Other", "user", "someone"], env=h.desktop.env,
                check=False)
    h.expect(other.strip() == "another program's secret", f"another program's item went too: {other!r}")
    run(["secret-tool", "clear", "xdg:schema", "org.example.Other"], env=h.desktop.env, check=False)


def test_a_sign_in_the_page_sent_itself_or_sent_to_another_origin_is_neither_offered_nor_filled(h):
    _forget_all(h)
    origin = h.url("/").rstrip("/")
    _serve_sign_in(h)
    _serve_sign_in(h, host=h.other_host)
    # The page's own script fills the form and sends it, with no key of the user's.
    h.site.page("/by-script", title="Sent by script", body=SIGN_IN_FORM.format(error=""),
                script=f"setTimeout(function () {{ document.getElementById('user').value = {USER!r};"
                       f" document.getElementById('password').value = {PASSWORD!r};"
                       " document.querySelector('form').submit(); }, 300);")
    # A site page whose sign-in form sends what it holds to another site.
    elsewhere = SIGN_IN_FORM.replace('action="/login"', f'action="{h.url("/login", host=h.other_host)}"')
    h.site.page("/elsewhere", title="Sign in", body=elsewhere.format(error=""), script=FIELD_WATCH)
    # A sign-in whose user name is longer than the window is wide, in one word.
    long_name = "staff." + "x" * 400
    h.site.page("/long", title="Sign in", script=FIELD_WATCH,
                body=SIGN_IN_FORM.replace('action="/login"', 'action="/any"').replace(
                    'id="user"', f'id="user" value="{long_name}"').format(error=""))
    h.site.route("/any", Response(status=302, headers=[("Location", "/home")]))
    # Site sign-in pages whose script, once the offer to fill is made, changes the page's address within its
    # origin, or has the form send to another site.
    later = "setTimeout(function () {{ {change}; e2eReport('changed', 1); }}, 500);"
    h.site.page("/moved", title="Sign in", body=SIGN_IN_FORM.format(error=""),
                script=FIELD_WATCH + later.format(change="history.replaceState({}, '', '/moved?next=%2Fhome')"))
    h.site.page("/retargeted", title="Sign in", body=SIGN_IN_FORM.format(error=""),
                script=FIELD_WATCH + later.format(
                    change=f"document.querySelector('form').action = {h.url('/login', host=h.other_host)!r}"))
    targets = [h.url(path) for path in ("/by-script", "/elsewhere", "/elsewhere", "/moved", "/retargeted", "/long")]
    h.site.page("/", title="Start", script=f"var e2eTargets = {targets!r}; var e2eClicks = 0;",
                on_click="window.open(e2eTargets[e2eClicks++], 'w' + e2eClicks);")
    app, window = h.start_on_page("Start")

    def open_pop_up(title):
        h.click_page(window)
        pop_up = h.wait_for_new_window(app, [window])
        h.desktop.wait_for_title(pop_up, title)
        return pop_up

    def close(pop_up):
        h.close(pop_up)
        wait_until("the pop-up to close", lambda: pop_up not in h.desktop.windows(app.pid, visible=True))

    h.step("a site page that fills and sends its sign-in form by script: nothing is offered")
    pop_up = open_pop_up("Home")
    _expect_no_button(h, app, "Keep Password", "for a password the page's script set and sent")
    close(pop_up)

    h.step("signing in on a site page whose form sends to another site: nothing is offered")
    pop_up = open_pop_up("Sign in")
    h.desktop.activate(pop_up)
    _sign_in(h, pop_up, PASSWORD, "Home")
    h.expect(h.site.requests(host=h.other_host, path="/login"), "the form was not sent to the other site")
    _expect_no_button(h, app, "Keep Password", "for a sign-in sent to another site")
    close(pop_up)

    h.step("with the site's sign-in kept, the same page: nothing is offered to fill")
    _keep(h, origin, USER, PASSWORD)
    mark = h.report_mark()
    pop_up = open_pop_up("Sign in")
    _expect_no_button(h, app, "Fill In", "into a form that sends to another site")
    h.expect(not h.site.reports("seen")[mark:], "the page's fields were filled")
    close(pop_up)

    for path, filled in (("/moved", True), ("/retargeted", False)):
        h.step(f"a site page that changes {'its address' if filled else 'where its form sends'} after the offer:"
               f" Fill In {'fills' if filled else 'fills nothing'}")
        mark = h.report_mark()
        pop_up = open_pop_up("Sign in")
        _wait_for_button(h, app, "Fill In")
        h.wait_for_report_after(mark, "changed")
        press(h.desktop, app.pid, "push button", "Fill In", own_only=True)
        if filled:
            h.wait_for_report_after(mark, "seen", match=lambda r: r["data"] == [USER, PASSWORD])
        else:
            time.sleep(1)
            h.expect(not h.site.reports("seen")[mark:], f"the fields were filled: {h.site.reports('seen')[mark:]}")
        close(pop_up)

    h.step("a user name longer than the window is wide: the offer wraps it, and the window keeps its width")
    pop_up = open_pop_up("Sign in")
    h.desktop.activate(pop_up)
    before = h.desktop.geometry(pop_up)
    mark = h.report_mark()
    h.key(pop_up, "Tab")
    h.type_text(pop_up, PASSWORD)
    h.key(pop_up, "Return")
    h.wait_for_report_after(mark, "load", match=lambda r: r["data"]["title"] == "Home")
    _wait_for_button(h, app, "Keep Password")
    time.sleep(0.5)
    after = h.desktop.geometry(pop_up)
    h.screenshot("keep-offer-long-name")
    h.expect(after.width == before.width, f"the window went from {before.width} to {after.width} pixels wide")


def test_the_offer_is_reached_with_f6_and_escape_closes_it_handing_the_keys_back_to_the_page(h):
    _forget_all(h)
    _serve_sign_in(h)
    h.site.page("/home", title="Home", body="<p>Signed in</p>",
                script="document.addEventListener('keydown', function (event) { e2eReport('key', event.key); });")
    app, window = h.start_on_page("Sign in")
    _sign_in(h, window, PASSWORD, "Home")
    _wait_for_button(h, app, "Keep Password")
    h.step("F6 to the offer, then Escape: the offer goes, nothing is kept, and the next key is the page's")
    h.key(window, "F6")
    h.key(window, "Escape")
    wait_until("the offer to close", lambda: not _buttons(h, app, "Keep Password"))
    h.expect(_kept(h) == [], f"Escape kept the sign-in: {_kept(h)}")
    mark = h.report_mark()
    h.key(window, "a")
    h.wait_for_report_after(mark, "key", match=lambda r: r["data"] == "a")


# The light desktop, a dark theme and a scale of two, in which the offer is looked at.
LOOKS = [
    ("light", {}),
    ("dark", {"GTK_THEME": "Adwaita:dark"}),
    ("scale-2", {"GDK_SCALE": "2"}),
]


def test_the_offer_reads_in_light_dark_and_at_scale_two(h):
    _serve_sign_in(h)
    for name, env in LOOKS:
        h.step(f"signing in on a {name} desktop")
        _forget_all(h)
        app, window = h.start_on_page("Sign in", env=env)
        _sign_in(h, window, PASSWORD, "Home")
        _wait_for_button(h, app, "Keep Password")
        h.screenshot(f"keep-offer-{name}")
        app.stop()


def test_a_locked_or_absent_keyring_offers_nothing_and_the_sign_in_goes_on(h):
    _forget_all(h)
    _keep(h, h.url("/").rstrip("/"), USER, PASSWORD + "-old")
    _serve_sign_in(h)
    h.step("locking the keyring")
    run(["gdbus", "call", "--session", "--dest", "org.freedesktop.secrets", "--object-path", "/org/freedesktop/secrets",
         "--method", "org.freedesktop.Secret.Service.Lock", "['/org/freedesktop/secrets/collection/login']"],
        env=h.desktop.env)
    try:
        app, window = h.start_on_page("Sign in")
        _expect_no_button(h, app, "Fill In", "from a locked keyring")
        _sign_in(h, window, PASSWORD, "Home")
        _expect_no_button(h, app, "Keep Password", "with a locked keyring")
        h.step("ending the keyring: the next sign-in offers nothing, and the window goes on")
        h.desktop.stop_keyring()
        _to_sign_in_page(h, window)
        _sign_in(h, window, PASSWORD, "Home")
        _expect_no_button(h, app, "Keep Password", "without a keyring")
        h.key(window, "alt+k")
        h.key(window, "f")
        wait_until("the window to say that nothing was forgotten",
                   lambda: _showing(h, app, "label", "The keyring could not be reached: no saved password was forgotten."))

        h.step("a keyring that never answers: the window goes on from page to page and offers nothing")
        silent = h.desktop.start_silent_keyring()
        try:
            _to_sign_in_page(h, window)
            _sign_in(h, window, PASSWORD, "Home")
            _to_sign_in_page(h, window)
            # The program gives a call up after a few seconds; nothing is offered then either.
            _expect_no_button(h, app, "Keep Password", "from a keyring that never answered")
            time.sleep(3)
            _expect_no_button(h, app, "Fill In", "from a keyring that never answered")
            with open(os.path.join(h.desktop.directory, "silent-keyring.log")) as log:
                calls = log.read().split()
            h.expect(calls, "the program never asked the keyring that does not answer")
        finally:
            stop_process(silent)
        h.quit(app, window)
    finally:
        if not h.desktop.keyring:
            h.desktop.start_keyring()
