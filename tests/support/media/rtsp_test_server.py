#!/usr/bin/env python3
# A loopback RTSP server for tests: one mount "/test" streaming a solid colour as RTP/JPEG
# (videotestsrc ! jpegenc ! rtpjpegpay). Listens on an ephemeral port of 127.0.0.1 and prints the
# port on its first line; runs until it is terminated.
# Arguments: colour as 0xRRGGBB (default 0xFF8000), width, height.
import sys

import gi

gi.require_version("Gst", "1.0")
gi.require_version("GstRtspServer", "1.0")
from gi.repository import GLib, Gst, GstRtspServer  # noqa: E402

Gst.init(None)
colour = int(sys.argv[1], 16) if len(sys.argv) > 1 else 0xFF8000
width = int(sys.argv[2]) if len(sys.argv) > 2 else 64
height = int(sys.argv[3]) if len(sys.argv) > 3 else 48

server = GstRtspServer.RTSPServer()
server.set_address("127.0.0.1")
server.set_service("0")
factory = GstRtspServer.RTSPMediaFactory()
factory.set_launch(
    "( videotestsrc is-live=true pattern=solid-color foreground-color=0x%08X "
    "! video/x-raw,format=I420,width=%d,height=%d,framerate=25/1 ! jpegenc ! rtpjpegpay name=pay0 pt=26 )"
    % (0xFF000000 | colour, width, height))
factory.set_shared(True)
server.get_mount_points().add_factory("/test", factory)
server.attach(None)
print(server.get_bound_port(), flush=True)
GLib.MainLoop().run()
