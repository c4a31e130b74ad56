"""On a company network: the site reached only through a proxy server (tinyproxy), which may ask for a
sign-in; a site that asks for a sign-in of its own, or for a certificate of the user's.

The direct route is closed: in the program's hosts file every test host names an address where nothing
listens, and only the proxy servers, each in a mount namespace of its own with the harness's hosts file,
reach the site. So every page that loads proves that the proxy server was used.

The questions are read as assistive technology reads them (the accessibility bus), which gives their
words as well as what is on screen, and typed into with the keyboard as a user would.
"""

import base64
import os
import subprocess
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from harness import E2EFailure, Response, page_html, wait_until
from harness.accessibility import accessible_tree, press, start_accessibility_bus
from harness.desktop import _start
from harness.harness import WORLD
from harness.pki import client_certificate, token_with_certificate

PROXY = "127.0.0.1"
SIGN_IN_PROXY_PORT = 3128
OPEN_PROXY_PORT = 3129
PROXY_USER, PROXY_PASSWORD = "staff", "proxy-secret"
# The harness's hosts file, which leads every test host to the site.
WORLD_HOSTS = os.path.join(WORLD, "hosts")
# Where the site's hosts lead the program: no one listens there.
CLOSED_ADDRESS = "127.0.0.9"
# A question must be on screen this soon after the main window.
QUESTION_WITHIN = 2.0

SIGNING_IN = ["كافيتا بانتظار تسجيل دخولك.", "Kavetta is waiting for you to sign in."]
SIGN_IN_CANCELLED = ["لا يمكن فتح كافيتا دون تسجيل الدخول. أعد المحاولة لتسجيل الدخول.",
                     "Kavetta cannot be opened without signing in. Try again to sign in."]
PROXY_FAILED = ["تعذّر الوصول إلى كافيتا: رفض الخادم الوكيل لهذه الشبكة الاتصال به أو أخفق فيه؛ أبلغ فريق الدعم الفني.",
                "Kavetta cannot be reached: the proxy server of this network refused or failed to connect to it; "
                "tell your help desk."]
LATE_PROXY_PORT = 3130
NOT_A_CERTIFICATE_FILE = "The path given is not a certificate file."
CERTIFICATE_REQUIRED = ["يطلب كافيتا شهادة غير موجودة على هذا الجهاز؛ أبلغ فريق الدعم الفني.",
                        "Kavetta asks for a certificate that this computer does not have; tell your help desk."]


def _start_proxy(h, port, sign_in):
    directory = os.path.join(h.desktop.directory, f"proxy-{port}")
    os.makedirs(directory, exist_ok=True)
    config = os.path.join(directory, "tinyproxy.conf")
    lines = [f"Port {port}", f"Listen {PROXY}", "Timeout 60", "MaxClients 40", "ConnectPort 443",
             "ConnectPort 8443", "LogLevel Connect", f"LogFile \"{directory}/tinyproxy.log\""]
    if sign_in:
        lines.append(f"BasicAuth {PROXY_USER} {PROXY_PASSWORD}")
    with open(config, "w") as handle:
        handle.write("\n".join(lines) + "\n")
    # The proxy server, in a mount namespace of its own, keeps the hosts file that leads to the site, whatever
    # the program's says.
    process = _start(["unshare", "--mount", "--propagation", "private", "sh", "-c",
                      f'mount --bind "$0" /etc/hosts && exec tinyproxy -d -c "$1"', WORLD_HOSTS, config],
                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    h.desktop.processes.append(process)
    return process


def _close_direct_route(h):
    hosts = os.path.join(h.desktop.directory, "closed-hosts")
    with open(hosts, "w") as handle:
        handle.write("127.0.0.1 localhost\n" + "".join(f"{CLOSED_ADDRESS} {name}\n" for name in h.hosts))
    subprocess.run(["mount", "--bind", hosts, "/etc/hosts"], check=True)


PAC_PORT = 8090
PAC_PATH = "/proxy.pac"
# The company's proxy auto-configuration: every address through the proxy server that asks for nothing.
PAC = f"function FindProxyForURL(url, host) {{ return \"PROXY {PROXY}:{OPEN_PROXY_PORT}\"; }}\n"


class _PacServer(ThreadingHTTPServer):
    """Serves the PAC file over plain HTTP, as a company's web server does, and counts its fetches."""
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self):
        self.fetches = 0

        class Handler(BaseHTTPRequestHandler):
            def do_GET(handler):
                server = handler.server
                server.fetches += 1
                body = PAC.encode() if handler.path == PAC_PATH else b""
                handler.send_response(200 if body else 404)
                handler.send_header("Content-Type", "application/x-ns-proxy-autoconfig")
                handler.send_header("Content-Length", str(len(body)))
                handler.end_headers()
                handler.wfile.write(body)

            def log_message(handler, format, *args):
                pass

        super().__init__((PROXY, PAC_PORT), Handler)
        threading.Thread(target=self.serve_forever, daemon=True).start()


def configure(h):
    start_accessibility_bus(h.desktop)
    if getattr(h.desktop, "company_network", False):
        return
    _start_proxy(h, SIGN_IN_PROXY_PORT, sign_in=True)
    _start_proxy(h, OPEN_PROXY_PORT, sign_in=False)
    _close_direct_route(h)
    h.desktop.pac_server = _PacServer()
    for port in (SIGN_IN_PROXY_PORT, OPEN_PROXY_PORT):
        wait_until(f"the proxy on port {port}",
                   lambda port=port: subprocess.run(["bash", "-c", f"exec 3<>/dev/tcp/{PROXY}/{port}"],
                                                    capture_output=True).returncode == 0)
    h.desktop.company_network = True


def _through(port):
    return {"https_proxy": f"http://{PROXY}:{port}", "http_proxy": f"http://{PROXY}:{port}"}


def _tree(h, app):
    return accessible_tree(h.desktop, app.pid)


def _labels(h, app, window_name):
    """The words of the labels showing in the app's window named `window_name`."""
    tree = _tree(h, app)
    start = next((i for i, n in enumerate(tree) if n["role"] in ("dialog", "frame") and n["name"] == window_name
                  and n["showing"]), None)
    if start is None:
        return []
    words = []
    for node in tree[start + 1:]:
        if node["depth"] <= tree[start]["depth"]:
            break
        if node["role"] == "label" and node["showing"]:
            words.append(node["name"])
    return words


def _loader_texts(h, app):
    """The paragraphs of the loader's retry block that are on screen, in order."""
    tree = _tree(h, app)
    status = next((i for i, n in enumerate(tree) if n["role"] == "status bar" and n["showing"]), None)
    if status is None:
        return []
    block = []
    for node in tree[status + 1:]:
        if node["depth"] <= tree[status]["depth"]:
            break
        if node["role"] == "paragraph" and node["showing"]:
            block.append(node.get("text", "").strip())
    return block


def _wait_for_loader_texts(h, app, texts, timeout):
    return wait_until(f"the loader to say {texts[1]!r}",
                      lambda: (lambda shown: shown if shown == texts else None)(_loader_texts(h, app)),
                      timeout=timeout)


def _question(h, app, title, main_window_at):
    """The question window titled `title`, which must be on screen within QUESTION_WITHIN of the main
    window; it is looked at and its screen kept."""
    dialog = h.wait_for_window(app, name=title, timeout=QUESTION_WITHIN + 8)
    took = time.monotonic() - main_window_at
    h.expect(took <= QUESTION_WITHIN, f"the question came {took:.1f} s after the main window")
    wait_until("the question to be viewable", lambda: h.is_viewable(dialog))
    return dialog


def _answer(h, dialog, *fields):
    """Types each field's text, moving on with Tab, and presses Return."""
    for index, text in enumerate(fields):
        if index:
            h.key(dialog, "Tab")
        h.type_text(dialog, text)
    h.key(dialog, "Return")


def test_a_proxy_that_asks_for_a_sign_in_at_start_asks_at_once_and_the_site_loads_through_it(h):
    h.site.page("/", title="Staff home")

    h.step("starting behind a proxy server that asks for a sign-in")
    app = h.start_app(env=_through(SIGN_IN_PROXY_PORT))
    window = h.wait_for_window(app)
    dialog = _question(h, app, "Sign In", time.monotonic())
    words = wait_until("the question's words", lambda: _labels(h, app, "Sign In"))
    h.expect(f"The proxy server {PROXY} asks you to sign in." in words, f"the question says {words}")
    h.screenshot("proxy-sign-in-question")

    h.step("signing in to the proxy server")
    _answer(h, dialog, PROXY_USER, PROXY_PASSWORD)
    h.wait_for_report("load", match=lambda r: r["host"] == h.primary_host and r["data"]["title"] == "Staff home")
    h.wait_for_title(window, "Staff home")
    h.quit(app, window)


def test_a_proxy_that_refuses_is_named_on_the_loader_and_try_again_goes_through_it_once_it_is_up(h):
    h.site.page("/", title="Staff home")

    h.step("starting behind a proxy server that is down")
    app = h.start_app(env=_through(LATE_PROXY_PORT))
    window = h.wait_for_window(app)
    _wait_for_loader_texts(h, app, PROXY_FAILED, timeout=20)
    h.screenshot("proxy-refused")

    h.step("bringing the proxy server up and pressing Return")
    proxy = _start_proxy(h, LATE_PROXY_PORT, sign_in=False)
    try:
        wait_until("the late proxy", lambda: subprocess.run(["bash", "-c", f"exec 3<>/dev/tcp/{PROXY}/{LATE_PROXY_PORT}"],
                                                             capture_output=True).returncode == 0)
        h.key(window, "Return")
        h.wait_for_report("load", match=lambda r: r["host"] == h.primary_host and r["data"]["title"] == "Staff home")
        h.wait_for_title(window, "Staff home")
        h.quit(app, window)
    finally:
        h.desktop.processes.remove(proxy)
        os.killpg(proxy.pid, 9)
        proxy.wait()


def test_a_site_that_asks_for_a_sign_in_at_start_is_told_while_asking_and_after_a_cancel_and_then_loads(h):
    h.site.route("/", _signed_in_page("Staff home", "Staff", "rota", "rota-secret"), host=h.primary_host)

    h.step("starting against a site that asks for a sign-in, through a proxy server")
    app = h.start_app(env=_through(OPEN_PROXY_PORT))
    window = h.wait_for_window(app)
    dialog = _question(h, app, "Sign In", time.monotonic())
    words = wait_until("the question's words", lambda: _labels(h, app, "Sign In"))
    h.expect(f"{h.primary_host} asks you to sign in." in words, f"the question says {words}")
    h.screenshot("site-sign-in-question")

    h.step("leaving the question open past the loader's twelve seconds")
    _wait_for_loader_texts(h, app, SIGNING_IN, timeout=20)
    h.expect(h.is_viewable(dialog), "the question went while it was not answered")
    h.screenshot("site-sign-in-question-after-12-s")

    h.step("cancelling the question")
    press(h.desktop, app.pid, "push button", "Cancel")
    _wait_for_loader_texts(h, app, SIGN_IN_CANCELLED, timeout=5)
    h.screenshot("site-sign-in-cancelled")

    h.step("trying again and signing in")
    h.key(window, "Return")
    dialog = h.wait_for_window(app, name="Sign In", timeout=10)
    _answer(h, dialog, "rota", "rota-secret")
    h.wait_for_report("load", match=lambda r: r["host"] == h.primary_host and r["data"]["title"] == "Staff home")
    h.wait_for_title(window, "Staff home")
    h.quit(app, window)


def _signed_in_page(title, realm, user, password, body=""):
    """A route that answers with the page titled `title` (and `body`) to the user's credentials, and asks
    for them (a 401 of `realm`) otherwise."""
    expected = "Basic " + base64.b64encode(f"{user}:{password}".encode()).decode()

    def answer(request):
        if request.headers.get("authorization") == expected:
            return Response(body=page_html(title, body=body))
        return Response(status=401, body=page_html("Sign in first"),
                        headers=[("WWW-Authenticate", f'Basic realm="{realm}"')])
    return answer


def test_a_site_page_that_asks_for_a_sign_in_later_is_asked_in_its_window_and_a_cancel_is_told_there(h):
    h.site.route("/payslips", _signed_in_page("Payslips", "Payroll", "rota", "pay-secret"), host=h.primary_host)
    # The team page frames another site's page, which asks for a sign-in of its own.
    h.site.route("/team", _signed_in_page("Team", "Team", "lead", "team-secret",
                                          body=f'<iframe src="https://{h.other_host}/chat"></iframe>'),
                 host=h.primary_host)
    h.site.route("/chat", _signed_in_page("Chat", "Staff Sign In", "rota", "pay-secret"), host=h.other_host)
    # The first click follows a link in the window, the next opens a pop-up: the tab's session storage
    # outlives the page it is left for.
    h.site.page("/", title="Staff home", on_click="if (!sessionStorage.followed) { sessionStorage.followed = 1; "
                "window.location.href = '/payslips'; } else { window.open('/team', 'team'); }")

    h.step("starting on the site, through a proxy server, and following a link that asks for a sign-in")
    app, window = h.start_on_page("Staff home", env=_through(OPEN_PROXY_PORT))
    wait_until("the app's accessible tree", lambda: _tree(h, app))
    h.click_page(window)
    dialog = h.wait_for_window(app, name="Sign In", timeout=10)
    words = wait_until("the question's words", lambda: _labels(h, app, "Sign In"))
    h.expect(f"{h.primary_host} asks you to sign in." in words, f"the question says {words}")

    h.step("cancelling: the page stays and a notice says why")
    press(h.desktop, app.pid, "push button", "Cancel")
    message = f"{h.primary_host} cannot be opened without signing in."
    wait_until("the notice", lambda: [n for n in _tree(h, app) if n["role"] == "label" and n["name"] == message
                                      and n["showing"]])
    h.expect(h.window_name(window) == "Staff home", f"the page was replaced: {h.window_name(window)!r}")
    h.screenshot("sign-in-cancelled-notice")

    h.step("trying again from the notice and signing in")
    press(h.desktop, app.pid, "push button", "Try again")
    dialog = h.wait_for_window(app, name="Sign In", timeout=10)
    _answer(h, dialog, "rota", "pay-secret")
    h.wait_for_report("load", match=lambda r: r["data"]["title"] == "Payslips")
    h.wait_for_title(window, "Payslips")

    h.step("going back and opening a pop-up whose page asks for another sign-in")
    h.key(window, "alt+Left")
    h.wait_for_title(window, "Staff home")
    known = h.windows(app.pid, visible=True)
    h.click_page(window)
    dialog = h.wait_for_window(app, name="Sign In", timeout=10)
    pop_up = h.wait_for_new_window(app, known + [dialog])
    words = wait_until("the question's words", lambda: _labels(h, app, "Sign In"))
    h.expect(f"{h.primary_host} asks you to sign in." in words, f"the pop-up's question says {words}")
    h.screenshot("pop-up-sign-in-question")
    _answer(h, dialog, "lead", "team-secret")
    # The page's load waits for its frame, whose question comes next.
    h.wait_for_title(pop_up, "Team")

    h.step("the other site framed in the pop-up's page asks too: its question says it is not the staff site")
    dialog = h.wait_for_window(app, name="Sign In", timeout=10)
    words = wait_until("the question's words", lambda: _labels(h, app, "Sign In"))
    h.expect(f"{h.other_host} asks you to sign in. It is not the staff site: do not give it your staff password."
             in words, f"the framed page's question says {words}")
    h.screenshot("other-site-sign-in-question")
    h.key(dialog, "Escape")
    wait_until("the question to go", lambda: not h.windows(app.pid, name="Sign In", visible=True))
    h.expect(h.window_name(pop_up) == "Team", f"the pop-up's page was replaced: {h.window_name(pop_up)!r}")
    h.quit(app, window)


def test_framed_sign_ins_are_asked_one_at_a_time_and_another_sites_are_cancelled_behind_the_first(h):
    # A pop-up's page frames four pages of another site, each asking for a sign-in of its own.
    frames = "".join(f'<iframe src="https://{h.other_host}/desk/{n}"></iframe>' for n in range(4))
    h.site.route("/board", lambda request: Response(body=page_html("Board", body=frames)), host=h.primary_host)
    for n in range(4):
        h.site.route(f"/desk/{n}", _signed_in_page("Desk", f"Desk {n}", "rota", "pay-secret"), host=h.other_host)
    # The site's own page framing two sign-ins of its own, in realms of their own.
    desks = "".join(f'<iframe src="/desk/{n}"></iframe>' for n in range(2))
    h.site.route("/desks", lambda request: Response(body=page_html("Desks", body=desks)), host=h.primary_host)
    for n in range(2):
        h.site.route(f"/desk/{n}", _signed_in_page("Desk", f"Staff desk {n}", "rota", "pay-secret"),
                     host=h.primary_host)
    h.site.page("/", title="Staff home", on_click="window.open(sessionStorage.opened ? '/desks' : '/board'); "
                "sessionStorage.opened = 1;",
                script="addEventListener('keydown', function (e) { e2eReport('key', e.key); });")

    h.step("opening the pop-up whose page frames four sign-ins of another site: one question is shown")
    app, window = h.start_on_page("Staff home", env=_through(OPEN_PROXY_PORT))
    h.click_page(window)
    dialog = h.wait_for_window(app, name="^Sign In$", timeout=10)
    # The other frames' requests come at once with the first; a moment lets any question they raise show.
    time.sleep(2)
    questions = h.windows(app.pid, name="^Sign In$", visible=True)
    h.expect(questions == [dialog], f"{len(questions)} sign-in questions are on screen")

    h.step("typing in the main window meanwhile: the pop-up's question holds its own window alone")
    mark = h.report_mark()
    h.key(window, "k")
    h.wait_for_report_after(mark, "key", match=lambda r: r["data"] == "k", timeout=5)

    h.step("cancelling the question: no other comes after it")
    h.key(dialog, "Escape")
    wait_until("the question to go", lambda: not h.windows(app.pid, name="^Sign In$", visible=True))
    time.sleep(2)
    questions = h.windows(app.pid, name="^Sign In$", visible=True)
    h.expect(not questions, f"{len(questions)} sign-in questions came after the cancel")

    h.step("opening a pop-up whose page frames two sign-ins of the site's own: the second waits its turn")
    h.click_page(window)
    dialog = h.wait_for_window(app, name="^Sign In$", timeout=10)
    time.sleep(2)
    questions = h.windows(app.pid, name="^Sign In$", visible=True)
    h.expect(questions == [dialog], f"{len(questions)} sign-in questions are on screen")
    _answer(h, dialog, "rota", "pay-secret")
    wait_until("the first question to go", lambda: dialog not in h.windows(app.pid, name="^Sign In$", visible=True))
    second = h.wait_for_window(app, name="^Sign In$", timeout=10)
    words = wait_until("the question's words", lambda: _labels(h, app, "Sign In"))
    h.expect(f"{h.primary_host} asks you to sign in." in words, f"the waiting question says {words}")
    _answer(h, second, "rota", "pay-secret")
    wait_until("the second question to go", lambda: not h.windows(app.pid, name="^Sign In$", visible=True))
    h.quit(app, window)


def test_a_site_that_asks_for_a_certificate_is_told_without_one_and_loads_with_a_certificate_file(h):
    client_ca, bundle, _, _ = client_certificate(os.path.join(h.test_dir, "staff-pki"), "Staff Member", "p12-secret")
    # A pop-up of the site's that goes on to another site, as pop-ups may.
    h.site.page("/", title="Staff home", on_click="window.open('/hop', 'other');")
    h.site.page("/hop", title="Hop", script=f"location.href = 'https://{h.other_host}/';")
    h.site.page("/", title="Other site", host=h.other_host)
    h.site.use_certificate(client_ca=client_ca)

    h.step("starting against a site that asks for a certificate, through a proxy server")
    app = h.start_app(env=_through(OPEN_PROXY_PORT))
    window = h.wait_for_window(app)
    _question(h, app, "Certificate", time.monotonic())
    words = wait_until("the question's words", lambda: _labels(h, app, "Certificate"))
    h.expect(any(word.startswith(f"{h.primary_host} asks for a certificate") for word in words),
             f"the question says {words}")
    h.screenshot("certificate-question")

    h.step("going on without a certificate")
    press(h.desktop, app.pid, "push button", "Cancel")
    _wait_for_loader_texts(h, app, CERTIFICATE_REQUIRED, timeout=20)
    h.screenshot("certificate-required")

    h.step("trying again, naming a named pipe and then a device as the certificate file: each is refused at once")
    h.key(window, "Return")
    dialog = h.wait_for_window(app, name="Certificate", timeout=10)
    pipe = os.path.join(h.test_dir, "staff-pki", "pipe.p12")
    os.mkfifo(pipe)
    try:
        for path in (pipe, "/dev/zero"):
            h.key(dialog, "ctrl+a")
            h.type_text(dialog, path)
            h.key(dialog, "Return")
            # The window must go on answering: a read of the pipe waits for a writer, one of the device never
            # ends.
            wait_until(f"the question to refuse {path}",
                       lambda: NOT_A_CERTIFICATE_FILE in _labels(h, app, "Certificate"), timeout=5)
    finally:
        # The test's folder is kept after a failure, and a pipe is not a file that can be copied.
        os.unlink(pipe)
    h.screenshot("certificate-not-a-file")

    h.step("giving the certificate file")
    h.key(dialog, "ctrl+a")
    _answer(h, dialog, bundle, "p12-secret")
    h.wait_for_report("load", match=lambda r: r["host"] == h.primary_host and r["data"]["title"] == "Staff home")
    h.wait_for_title(window, "Staff home")
    if not h.site.requests(host=h.primary_host, path="/"):
        raise E2EFailure("the site saw no request")

    h.step("opening a pop-up on another site that asks for a certificate too: no question, and a notice")
    known = h.windows(app.pid, visible=True)
    h.click_page(window)
    pop_up = h.wait_for_new_window(app, known)
    message = f"{h.other_host} asks for a certificate that this computer does not have."
    wait_until("the pop-up's notice", lambda: [n for n in _tree(h, app) if n["role"] == "label"
                                               and n["name"] == message and n["showing"]], timeout=15)
    h.expect(not h.windows(app.pid, name="Certificate", visible=True), "another site's request was put to the user")
    h.expect(h.window_name(pop_up) != "Other site", "the other site's page loaded without a certificate")
    h.screenshot("other-site-certificate-refused")
    h.quit(app, window)


def test_a_certificate_on_a_token_is_offered_its_pin_asked_and_the_choice_kept_for_the_run(h):
    directory = os.path.join(h.test_dir, "staff-pki")
    client_ca, _, cert, key = client_certificate(directory, "Staff Member", "unused")
    token = token_with_certificate(directory, cert, key, "staff-card", "1234")
    h.site.page("/", title="Staff home")
    h.site.use_certificate(client_ca=client_ca)

    h.step("starting with a smart card's certificate on the desktop")
    app = h.start_app(env={**_through(OPEN_PROXY_PORT), "SOFTHSM2_CONF": token})
    window = h.wait_for_window(app)
    dialog = _question(h, app, "Certificate", time.monotonic())
    wait_until("the desktop's certificate among the choices",
               lambda: [n for n in _tree(h, app) if n["role"] == "menu item" and n["name"] == "Staff Member (staff-card)"])
    h.screenshot("token-certificate-question")

    h.step("using the token's certificate and giving its PIN")
    h.key(dialog, "Return")
    pin = h.wait_for_window(app, name="PIN", timeout=10)
    words = wait_until("the PIN question's words", lambda: _labels(h, app, "PIN"))
    h.expect(f"The certificate for {h.primary_host} is on a token that asks for its PIN." in words,
             f"the PIN question says {words}")
    h.screenshot("token-pin-question")
    _answer(h, pin, "1234")
    h.wait_for_report("load", match=lambda r: r["host"] == h.primary_host and r["data"]["title"] == "Staff home")

    h.step("reloading over a new connection: the same certificate, without a question")
    # The site ends its connections, so that the reload makes a new one and meets the site's request again.
    h.site.use_certificate(client_ca=client_ca)
    mark = h.report_mark()
    h.key(window, "ctrl+r")
    h.wait_for_report_after(mark, "load", match=lambda r: r["data"]["title"] == "Staff home", timeout=20)
    h.expect(not h.windows(app.pid, name="Certificate", visible=True), "the certificate was asked for again")
    h.expect(not h.windows(app.pid, name="PIN", visible=True), "the PIN was asked for again")
    h.quit(app, window)


def test_a_proxy_auto_configuration_from_the_desktops_settings_leads_through_the_proxy(h):
    h.site.page("/", title="Staff home")
    # GNOME's proxy settings, in GSettings' key file rather than dconf, ask for automatic configuration.
    settings = os.path.join(h.config_home, "glib-2.0", "settings")
    os.makedirs(settings)
    with open(os.path.join(settings, "keyfile"), "w") as keyfile:
        keyfile.write(f"[system/proxy]\nmode='auto'\nautoconfig-url='http://{PROXY}:{PAC_PORT}{PAC_PATH}'\n")
    # GNOME's proxy resolver has the PAC file run by GLib's PAC runner on the session bus, which the test
    # bus does not start by itself; the runner evaluates it with libproxy's JavaScript engine.
    runner = _start(["/usr/libexec/glib-pacrunner"], env=h.desktop.env, stdout=subprocess.DEVNULL,
                    stderr=subprocess.DEVNULL)
    try:
        fetched = h.desktop.pac_server.fetches
        h.step("starting on a GNOME desktop whose proxy comes from a PAC file")
        app = h.start_app(env={"XDG_CURRENT_DESKTOP": "GNOME", "GSETTINGS_BACKEND": "keyfile"})
        window = h.wait_for_window(app)
        h.wait_for_report("load", match=lambda r: r["host"] == h.primary_host and r["data"]["title"] == "Staff home")
        h.wait_for_title(window, "Staff home")
        h.expect(h.desktop.pac_server.fetches > fetched, "the PAC file was never fetched")
        h.quit(app, window)
    finally:
        runner.kill()
        runner.wait()
