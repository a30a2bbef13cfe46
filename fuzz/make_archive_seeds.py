#!/usr/bin/env python3
# fuzz/make_archive_seeds.py DIRECTORY: writes the seed archives of the archive_reader target,
# plain and in gzip members, whole, cut short and broken, one for each title rule. Needs
# python3-brotli.
import gzip, zlib, brotli, os, sys
d=sys.argv[1]
def rec(t, uri, block, ct='application/http;msgtype=response', v='1.0'):
    h=f'WARC/{v}\r\nWARC-Type: {t}\r\nWARC-Target-URI: <{uri}>\r\nWARC-Date: 2024-05-01T10:00:00Z\r\nWARC-Record-ID: <urn:uuid:1>\r\nContent-Type: {ct}\r\nContent-Length: {len(block)}\r\n\r\n'.encode()
    return h+block+b'\r\n\r\n'
def http(body, head=b'Content-Type: text/html\r\n', status=b'200 OK'):
    return b'HTTP/1.1 '+status+b'\r\n'+head+b'\r\n'+body
page=b'<!DOCTYPE html><html><head><meta charset=utf-8><title>A page &amp; more</title></head><body>x</body></html>'
def chunked(b):
    out=b''
    for i in range(0,len(b),16):
        p=b[i:i+16]; out+=b'%x\r\n'%len(p)+p+b'\r\n'
    return out+b'0\r\n\r\n'
records=[
 rec('warcinfo','',b'software: seed\r\n','application/warc-fields'),
 rec('request','http://a/',b'GET / HTTP/1.1\r\nHost: a\r\n\r\n','application/http;msgtype=request'),
 rec('response','http://a/',http(page)),
 rec('response','http://b/',http(chunked(page),b'Content-Type: text/html; charset=koi8-r\r\nTransfer-Encoding: chunked\r\n'),v='1.1'),
 rec('response','http://c/',http(gzip.compress(page, mtime=0),b'Content-Type: text/html\r\nContent-Encoding: gzip\r\n')),
 rec('response','http://d/',http(zlib.compress(page),b'Content-Type: application/xhtml+xml\r\nContent-Encoding: deflate\r\n')),
 rec('response','http://e/',http(brotli.compress(page),b'Content-Type: text/html\r\nContent-Encoding: br\r\n',b'404 Not Found')),
 rec('resource','file:///f',page,'text/html'),
 rec('response','http://g/',http(b'\x89PNG',b'Content-Type: image/png\r\n')),
]
plain=b''.join(records)
members=b''.join(gzip.compress(r, mtime=0) for r in records)
one_member=gzip.compress(plain, mtime=0)
seeds={'plain':plain,'members':members,'one_member':one_member,'truncated':members[:len(members)*2//3],
       'corrupt':members[:200]+b'\xff'*20+members[220:], 'no_length':b'WARC/1.0\r\nWARC-Type: response\r\n\r\n'+plain}
for name,b in seeds.items():
    for rule in range(3):
        open(os.path.join(d,f'{name}_{rule}'),'wb').write(bytes([rule*8+1, 200, 37])+b)
print(len(os.listdir(d)))
