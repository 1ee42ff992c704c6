# Editor tests run under a virtual display (xvfb-run).
