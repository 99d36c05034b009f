#!/bin/sh
# scripts/install-deps as a newcomer meets it, over stand-ins for dpkg-query
# and apt-get: one line a stage on the terminal, apt-get's own output in the
# log it names, and on a failure the log's end, where it is, and status 1.
# usage: tests/install_deps_check.sh SOURCE_DIR
set -u
src=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/bin"
# Nothing installed; apt-get says what it does, and fails if asked to.
printf '#!/bin/sh\nexit 1\n' > "$dir/bin/dpkg-query"
printf '#!/bin/sh\necho 0\n' > "$dir/bin/id"
cat > "$dir/bin/apt-get" <<'STUB'
#!/bin/sh
case "$1" in
    update) echo "Hit:1 http://deb.example stable InRelease"; echo "Reading package lists..." ;;
    install) echo "Setting up cmake ..."; [ -n "${STUB_FAIL:-}" ] && { echo "E: Unable to locate package libsdl2-dev" >&2; exit 100; } ;;
esac
exit 0
STUB
chmod +x "$dir/bin/dpkg-query" "$dir/bin/apt-get" "$dir/bin/id"
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }
run() { PATH="$dir/bin:$PATH" LISSAJOUS_DEPS_LOG="$dir/deps.log" "$@" sh "$src/scripts/install-deps" run 2>"$dir/err" >"$dir/out"; }

run env; status=$?
[ $status -eq 0 ] || fail "a good install ended with status $status: $(cat "$dir/err")"
grep -q '^Installing [0-9]* packages: cmake' "$dir/err" || fail "no line of what it installs: $(cat "$dir/err")"
grep -q "apt-get's output: $dir/deps.log" "$dir/err" || fail "the log is not named"
grep -q '^== updating the package lists' "$dir/err" || fail "no line for the update"
grep -q '^== downloading and installing' "$dir/err" || fail "no line for the install"
grep -q '^== installed' "$dir/err" || fail "no line for the end"
grep -q 'Setting up cmake' "$dir/err" && fail "apt-get's own lines on the terminal"
grep -q 'Setting up cmake' "$dir/deps.log" || fail "apt-get's own lines not in the log"
[ -s "$dir/out" ] && fail "something on stdout: $(cat "$dir/out")"

run env STUB_FAIL=1; status=$?
[ $status -eq 1 ] || fail "a failed install ended with status $status"
grep -q "install-deps: .*apt-get install .* failed; the end of $dir/deps.log:" "$dir/err" || fail "the failure is not said: $(cat "$dir/err")"
grep -q 'E: Unable to locate package libsdl2-dev' "$dir/err" || fail "apt-get's reason is not shown"
grep -q '^== installed' "$dir/err" && fail "a failed install said it installed"

[ $failed -eq 0 ] && echo "install-deps shows its stages and keeps apt-get's output in its log"
exit $failed
