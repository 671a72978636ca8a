#!/usr/bin/env bash
# The download check under Wine: a file signed by the trusted publisher is
# accepted; an unsigned one, a tampered one and one signed by another
# publisher are refused.
#
#   tests/wine/signature/run.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=$(cd "${1:-$root/build/windows}" && pwd)
program=$build/tests/wine/signature/fetchora_verify_download.exe
[ -x "$program" ] || { echo "missing $program (build the windows preset)" >&2; exit 1; }
cd "$root"
. "$root/scripts/wine-lib.sh"
wine_begin signature

work=$WINE_WORK/files
mkdir -p "$work"
cd "$work"
for who in publisher stranger; do
  openssl req -x509 -newkey rsa:2048 -nodes -days 7 -keyout "$who.key" -out "$who.crt" \
    -subj "/CN=Fetchora test $who" 2>/dev/null
done
cp "$build/app/daZurazo.dll" plain.dll
osslsigncode sign -certs publisher.crt -key publisher.key -in plain.dll -out signed.dll >/dev/null
osslsigncode sign -certs stranger.crt -key stranger.key -in plain.dll -out stranger.dll >/dev/null
# One byte of the code changed after signing.
python3 - <<'PY'
data = bytearray(open("signed.dll", "rb").read())
data[0x400] ^= 0x20
open("tampered.dll", "wb").write(data)
PY
thumbprint=$(openssl x509 -in publisher.crt -outform DER | sha256sum | cut -d' ' -f1)
key=$(openssl x509 -in publisher.crt -pubkey -noout | openssl pkey -pubin -outform DER | sha256sum | cut -d' ' -f1)

failed=0
expect() {
  local file=$1 pin=$2 want=$3 got
  got=$(wine "$program" "$file" "$pin" 2>/dev/null | tr -d '\r')
  if [[ $got == "$want"* ]]; then
    echo "ok: $file -> $got"
  else
    echo "FAILED: $file: wanted $want, got '$got'" >&2
    failed=1
  fi
}
expect signed.dll "$thumbprint" accepted
expect signed.dll "$key" accepted
expect plain.dll "$thumbprint" refused
expect tampered.dll "$thumbprint" refused
expect stranger.dll "$thumbprint" refused
expect signed.dll "" refused
exit $failed
