#!/usr/bin/env bash
# Regenerates the test CA and the test host's certificate. Every loopback
# name the suites use is listed explicitly (Qt rejects a wildcard directly
# under a one-label name such as *.localhost).
set -euo pipefail
cd "$(dirname "$0")"
names=(localhost cdn.localhost count.cdn.localhost conf.localhost conf2.localhost conf3.localhost
  conf4.localhost conf5.localhost catalog.localhost json.localhost search.localhost tiny.localhost
  share.localhost img.localhost media.localhost html.localhost web.localhost count.localhost
  dt.localhost count.dt.localhost missing.localhost
  lumora.localhost count.lumora.localhost media.lumora.localhost catalog.lumora.localhost
  conf.lumora.localhost search.lumora.localhost s.lumora.localhost share.lumora.localhost
  img.lumora.localhost pages.lumora.localhost web.lumora.localhost live.lumora.localhost
  content.lumora.localhost cfg-a.edge-one.localhost cfg-b.edge-one.localhost
  cfg-c.edge-one.localhost cfg-d.edge-one.localhost cfg-e.edge-two.localhost cfg-f.edge-two.localhost)
san=""
for n in "${names[@]}"; do san+="DNS:$n,"; done
san+="IP:127.0.0.1,IP:::1"
openssl req -x509 -newkey rsa:2048 -nodes -days 10950 -subj "/CN=Lumora Test CA" \
  -keyout ca.key -out ca.pem -addext "basicConstraints=critical,CA:TRUE" \
  -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" -keyout server.key -out server.csr 2>/dev/null
printf "subjectAltName=%s\nbasicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n" "$san" > server.ext
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 10950 \
  -extfile server.ext -out server.pem 2>/dev/null
rm -f server.csr server.ext ca.srl
