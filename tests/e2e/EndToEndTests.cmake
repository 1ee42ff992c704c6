# End-to-end tests of the standalone program under Xvfb.
