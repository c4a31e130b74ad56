"""Every title every top-level window has had, from the moment it was created.

Polling a window's name can miss a title that lasts only until the first page loads; watching the
screen's window creations and each new window's property changes from a connection of our own misses
none, because a window's current title is read only after its changes are being watched.
"""

import select
import threading

from Xlib import X, Xatom, display, error


class RootWatcher:
    """Watches the screen's root window from a connection of its own, on a thread of its own, and hands
    each event to `handle`, which subclasses give."""

    def __init__(self, display_name):
        self._display = display.Display(display_name)
        # Windows vanish between an event and the query that follows it; the query then simply fails.
        self._display.set_error_handler(lambda _error, _request: None)
        self._lock = threading.Lock()
        self._stopping = threading.Event()

    def start(self):
        self._display.screen().root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self._display.sync()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def stop(self):
        self._stopping.set()
        self._thread.join()
        self._display.close()

    def handle(self, event):
        raise NotImplementedError

    def _run(self):
        while not self._stopping.is_set():
            if not self._display.pending_events():
                select.select([self._display.fileno()], [], [], 0.2)
                if not self._display.pending_events():
                    continue
            event = self._display.next_event()
            try:
                self.handle(event)
            except error.XError:
                # The window went away before it could be looked at.
                continue


class TitleWatcher(RootWatcher):
    def __init__(self, display_name):
        super().__init__(display_name)
        self._net_wm_name = self._display.intern_atom("_NET_WM_NAME")
        self._utf8 = self._display.intern_atom("UTF8_STRING")
        self._history = {}
        self.start()

    def reset(self):
        with self._lock:
            self._history.clear()

    def history(self, window):
        """The titles of `window` in order, each change once."""
        with self._lock:
            return list(self._history.get(window, []))

    def _read_title(self, window):
        try:
            value = window.get_full_property(self._net_wm_name, self._utf8)
            if value is None:
                value = window.get_full_property(Xatom.WM_NAME, X.AnyPropertyType)
        except error.XError:
            return None
        if value is None:
            return None
        raw = value.value
        return raw.decode("utf-8", errors="replace") if isinstance(raw, bytes) else str(raw)

    def _record(self, window):
        title = self._read_title(window)
        if title is None:
            return
        with self._lock:
            titles = self._history.setdefault(window.id, [])
            if not titles or titles[-1] != title:
                titles.append(title)

    def handle(self, event):
        if event.type == X.CreateNotify:
            event.window.change_attributes(event_mask=X.PropertyChangeMask)
            self._record(event.window)
        elif event.type == X.PropertyNotify and event.atom in (self._net_wm_name, Xatom.WM_NAME):
            self._record(event.window)
