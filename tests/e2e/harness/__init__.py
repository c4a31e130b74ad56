"""End-to-end test harness: the real program on a real desktop against a test staff site."""

from .harness import Harness, Settings
from .site import Request, Response, page_html
from .util import DEFAULT_TIMEOUT, E2EFailure, E2ESkip, wait_until

__all__ = ["Harness", "Settings", "Request", "Response", "page_html", "DEFAULT_TIMEOUT", "E2EFailure", "E2ESkip",
           "wait_until"]
