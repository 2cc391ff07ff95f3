#!/usr/bin/env python3
"""Runs a command in a network of its own that reaches no other machine, for browsers that are to
play each other over WebRTC.

usage: unshare --net -- private_network.py COMMAND [ARGUMENT...]

Chromium gathers no WebRTC candidates on loopback interfaces or addresses, so two pages on
127.0.0.1 alone never find each other. Here, in a fresh network namespace, the loopback interface
is brought up and a TUN interface held by this process gets the one address ADDRESS and the
default route: the pages' candidates are on ADDRESS, which the kernel delivers locally, and every
packet meant for anywhere else goes into the TUN, which this process reads and drops. Nothing
leaves the namespace. The command (the web server) runs as this process's child; a SIGTERM ends
both."""

import fcntl
import os
import signal
import struct
import subprocess
import sys
import threading

ADDRESS = "198.18.0.1"
INTERFACE = "zq0"
TUNSETIFF = 0x400454CA
IFF_TUN = 0x0001
IFF_NO_PI = 0x1000


def ip(*arguments):
    subprocess.run(["ip", *arguments], check=True)


def drop_everything(tun):
    while True:
        try:
            if not os.read(tun, 65536):
                return
        except OSError:
            return


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    ip("link", "set", "lo", "up")
    tun = os.open("/dev/net/tun", os.O_RDWR)
    fcntl.ioctl(tun, TUNSETIFF, struct.pack("16sH", INTERFACE.encode(), IFF_TUN | IFF_NO_PI))
    ip("link", "set", INTERFACE, "up")
    ip("address", "add", ADDRESS + "/32", "dev", INTERFACE)
    ip("route", "add", "default", "dev", INTERFACE)
    threading.Thread(target=drop_everything, args=(tun,), daemon=True).start()

    child = subprocess.Popen(sys.argv[1:])
    signal.signal(signal.SIGTERM, lambda *_: child.terminate())
    return child.wait()


if __name__ == "__main__":
    sys.exit(main())
