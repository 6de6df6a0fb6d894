# Sourced by the scripts that install Debian packages: apt_get runs apt-get as
# an installer would on a machine where another apt run (an unattended
# upgrade at first boot, a second checkout's install step) may hold apt's
# locks. apt itself waits for dpkg's locks (DPkg::Lock::Timeout) but not for
# the package lists' or the download folder's, so a run that stops on one of
# those is tried again. APT_LOCK_WAIT (seconds, default 900) bounds the wait
# as a whole.
apt_get() {
  local deadline=$((SECONDS + ${APT_LOCK_WAIT:-900})) log rc
  log="$(mktemp)"
  while :; do
    rc=0
    LC_ALL=C DEBIAN_FRONTEND=noninteractive \
      apt-get -o DPkg::Lock::Timeout=$((deadline > SECONDS ? deadline - SECONDS : 0)) "$@" </dev/null 2>&1 \
      | tee "$log" || rc=$?
    if [ "$rc" -eq 0 ] || ! grep -q '^E: Could not get lock' "$log" || [ "$SECONDS" -ge "$deadline" ]; then
      rm -f "$log"
      return "$rc"
    fi
    echo "apt-get: another apt run holds its lock; trying again"
    sleep 5
  done
}
