#pragma once
// What every window does when it loads: colour it by the current theme and
// caption it from the current interface language.

class QWidget;

void prepareWindow(QWidget* window);
