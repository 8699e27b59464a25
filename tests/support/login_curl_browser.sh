#!/bin/sh
# Stands in for a web browser in the login tests: opens the address it is given ($1), follows
# the authorization server's redirect to the program's loopback callback, and keeps the final
# page in $LOGIN_BROWSER_PAGE.
exec curl --silent --show-error --location --max-time 30 --noproxy '*' \
  --output "${LOGIN_BROWSER_PAGE:-/dev/null}" "$1"
