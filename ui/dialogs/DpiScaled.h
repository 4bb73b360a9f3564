#pragma once

class QWidget;

// A length given in pixels of a 96 dpi screen, in pixels of the screen the widget is on (its
// logical dpi); the application's screen without a widget.
int DpiScaled(int pPixels, const QWidget* pWidget = nullptr);
