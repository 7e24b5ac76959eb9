#!/usr/bin/env bash
# Makes a new throw-away CA and a localhost certificate signed by it, for the
# scripted HTTPS peer of the tests. The CA key is deleted at the end.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
touch "$work/index.txt"
echo 1000 > "$work/serial"
cat > "$work/ca.cnf" <<CNF
[ ca ]
default_ca = test_ca
[ test_ca ]
dir = $work
database = $work/index.txt
serial = $work/serial
new_certs_dir = $work
default_md = sha256
policy = any
unique_subject = no
copy_extensions = none
[ any ]
commonName = supplied
[ ca_ext ]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
subjectKeyIdentifier = hash
[ server_ext ]
basicConstraints = CA:FALSE
keyUsage = critical,digitalSignature
extendedKeyUsage = serverAuth
subjectAltName = DNS:localhost,IP:127.0.0.1
authorityKeyIdentifier = keyid
subjectKeyIdentifier = hash
[ other_ext ]
basicConstraints = CA:FALSE
keyUsage = critical,digitalSignature
extendedKeyUsage = serverAuth
subjectAltName = DNS:other.invalid
authorityKeyIdentifier = keyid
subjectKeyIdentifier = hash
CNF
openssl ecparam -name prime256v1 -genkey -noout -out "$work/ca.key"
openssl ecparam -name prime256v1 -genkey -noout | openssl pkcs8 -topk8 -nocrypt -out localhost.key
openssl req -new -key "$work/ca.key" -subj "/CN=Brivane Test CA" -out "$work/ca.csr"
openssl ca -batch -config "$work/ca.cnf" -selfsign -keyfile "$work/ca.key" -in "$work/ca.csr" \
  -startdate 20200101000000Z -enddate 21200101000000Z -extensions ca_ext -notext -out ca.pem
openssl req -new -key localhost.key -subj "/CN=localhost" -out "$work/server.csr"
openssl ca -batch -config "$work/ca.cnf" -cert ca.pem -keyfile "$work/ca.key" -in "$work/server.csr" \
  -startdate 20200101000000Z -enddate 21200101000000Z -extensions server_ext -notext -out localhost.pem
openssl verify -CAfile ca.pem localhost.pem

# The same certificate followed by the CA, as brivane-server presents its
# chain; and two more with that chain for the connection failures a client
# must tell apart: one that has expired, one for another name.
cat localhost.pem ca.pem > localhost-chain.pem
issue() { # name subject extensions start end
  openssl ecparam -name prime256v1 -genkey -noout | openssl pkcs8 -topk8 -nocrypt -out "$1.key"
  openssl req -new -key "$1.key" -subj "$2" -out "$work/$1.csr"
  openssl ca -batch -config "$work/ca.cnf" -cert ca.pem -keyfile "$work/ca.key" -in "$work/$1.csr" \
    -startdate "$4" -enddate "$5" -extensions "$3" -notext -out "$work/$1.pem"
  cat "$work/$1.pem" ca.pem > "$1-chain.pem"
}
issue expired /CN=localhost server_ext 20200101000000Z 20210101000000Z
issue other-name /CN=other.invalid other_ext 20200101000000Z 21200101000000Z
