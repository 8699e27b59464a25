#!/bin/sh
# Opens the address it is given ($1) in headless Chromium, which follows the authorization
# server's redirect to the program's loopback callback, and keeps the final page's DOM in
# $LOGIN_BROWSER_PAGE (written whole once the page has loaded).
profile=$(mktemp -d)
page=${LOGIN_BROWSER_PAGE:-$profile/page.html}
chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
  --disable-background-networking --disable-component-update --disable-sync \
  --user-data-dir="$profile" --dump-dom "$1" >"$page.part" 2>/dev/null
mv "$page.part" "$page"
rm -rf "$profile"
