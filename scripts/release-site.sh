#!/usr/bin/env bash
# Lays out the update site of one release, as the program reaches it under
# its web server's base address:
#
#   Fetchora.htm                            banner page; reports the version as the cookie VER
#   static/Fetchora/update/update.ini       the manifest: [files] name=address, library first
#   static/Fetchora/update/<version>/...    the signed files the manifest names
#   product/Fetchora.html                   product page (opened when an update fails)
#   product/Fetchora_Updated.html           page opened when an update restarts the program
#   download/                               the installer and the portable zip
#
#   scripts/release-site.sh OUT VERSION BASE_ADDRESS PROGRAM LIBRARY MSI ZIP
set -euo pipefail
[ $# -eq 7 ] || { sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
out=$1 version=$2 base=${3%/} program=$4 library=$5 msi=$6 zip=$7

files=static/Fetchora/update/$version
mkdir -p "$out/$files" "$out/product" "$out/download"
cp "$program" "$out/$files/Fetchora.exe"
cp "$library" "$out/$files/daZurazo.dll"
cp "$msi" "$zip" "$out/download/"

# The program file comes last: replacing it restarts the program.
printf '; Fetchora %s\r\n[files]\r\ndaZurazo.dll=%s\r\nFetchora.exe=%s\r\n' "$version" \
  "$base/$files/daZurazo.dll" "$base/$files/Fetchora.exe" >"$out/static/Fetchora/update/update.ini"

# The banner reads the page's cookies: the page sets VER itself, so any
# static web server can serve it (a server may also send it as a header).
# The program reads the banner in the GBK code page.
iconv -f UTF-8 -t GBK >"$out/Fetchora.htm" <<HTML
<!DOCTYPE html>
<html><head><meta http-equiv="Content-Type" content="text/html; charset=gb2312">
<meta http-equiv="Set-Cookie" content="VER=$version; path=/">
<script>document.cookie = "VER=$version; path=/";</script>
<title>Fetchora</title>
<style>body { margin: 0; font: 12px sans-serif; color: #009900; background: #fff; overflow: hidden; }</style>
</head>
<body><div id="WebMain">Fetchora $version | <a href="$base/product/Fetchora.html" target="_blank">Fetchora QQ文件自动接收</a></div></body>
</html>
HTML

msi_name=$(basename "$msi")
zip_name=$(basename "$zip")
product_page() {  # product_page TITLE TEXT
  cat <<HTML
<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>$1</title></head>
<body>
<h1>$1</h1>
<p>$2</p>
<ul>
<li><a href="$base/download/$msi_name">$msi_name</a>（安装包，无需管理员权限）</li>
<li><a href="$base/download/$zip_name">$zip_name</a>（绿色版，解压即用）</li>
</ul>
</body></html>
HTML
}
product_page "Fetchora $version" "QQ文件自动接收。最新版本 $version。" >"$out/product/Fetchora.html"
product_page "Fetchora 已升级到 $version" "升级完成，软件已自动重新打开。" >"$out/product/Fetchora_Updated.html"
