#pragma once

// Xlib's display type, without Xlib's header (its macros break Qt headers that follow it).
struct _XDisplay;

// The X display the toolkit talks to; null when the program does not run on X11.
_XDisplay* tvcX11Display();
