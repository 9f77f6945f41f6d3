#!/usr/bin/env bash
# Runs bench_slow_disk with the server's home on a real slow disk: a file
# system (ext4) on a loop device over a 300 MB file, and the server's process
# in a control group whose writes to that device are limited to 1 MB/s and
# 30 writes a second (cgroup v2's io.max where the io controller is on the
# unified hierarchy, else cgroup v1's blkio throttle, the same limit).
# As root. Everything made is taken down at the end.
# Usage: bench/slowdisk/slow-disk.sh <build folder> [seconds] [bytes/s] [writes/s]
set -euo pipefail
build=${1:?usage: slow-disk.sh <build folder> [seconds] [bytes/s] [writes/s]}
seconds=${2:-40}
bps=${3:-1048576}
iops=${4:-30}
bench=$(cd "$build" && pwd)/bench/slowdisk/bench_slow_disk
[ -x "$bench" ] || { echo "build bench_slow_disk first" >&2; exit 1; }
[ "$(id -u)" = 0 ] || { echo "run as root (loop device, control group)" >&2; exit 1; }

work=$(mktemp -d /tmp/slow-disk.XXXXXX)
image=$work/disk.img
mnt=$work/mnt
group=""
loop=""
cleanup() {
  set +e
  if [ -n "$group" ] && [ -d "$group" ]; then
    while read -r pid; do echo "$pid" > "$(dirname "$group")/cgroup.procs"; done < "$group/cgroup.procs"
    rmdir "$group"
  fi
  mountpoint -q "$mnt" && umount "$mnt"
  [ -n "$loop" ] && losetup -d "$loop"
  rm -rf "$work"
}
trap cleanup EXIT

truncate -s 300M "$image"
loop=$(losetup -f --show "$image")
mkfs.ext4 -q "$loop"
mkdir -p "$mnt"
mount "$loop" "$mnt"
device=$(lsblk -ndo MAJ:MIN "$loop" | tr -d ' ')

if grep -qw io /sys/fs/cgroup/cgroup.controllers 2>/dev/null; then
  echo "+io" > /sys/fs/cgroup/cgroup.subtree_control || true
  group=/sys/fs/cgroup/slow-disk-$$
  mkdir "$group"
  echo "$device wbps=$bps wiops=$iops" > "$group/io.max"
  echo "limit: cgroup v2 io.max $(cat "$group/io.max")"
elif [ -d /sys/fs/cgroup/blkio ]; then
  group=/sys/fs/cgroup/blkio/slow-disk-$$
  mkdir "$group"
  echo "$device $bps" > "$group/blkio.throttle.write_bps_device"
  echo "$device $iops" > "$group/blkio.throttle.write_iops_device"
  echo "limit: cgroup v1 blkio throttle (no io controller on the unified hierarchy):" \
    "$(cat "$group/blkio.throttle.write_bps_device") B/s, $(cat "$group/blkio.throttle.write_iops_device") writes/s"
else
  echo "no io controller and no blkio hierarchy: the disk cannot be limited here" >&2
  exit 1
fi

# A check of the limit itself: 2 MB synced from inside the group.
bash -c "echo \$\$ > $group/cgroup.procs; exec dd if=/dev/zero of=$mnt/probe bs=64k count=32 conv=fsync 2>&1" | tail -1
rm -f "$mnt/probe"

"$bench" "$mnt" "$seconds" "$group/cgroup.procs"
