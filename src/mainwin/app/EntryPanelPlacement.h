#pragma once
// Where the order-entry panel stands: in the row style across the window between the price
// pages and the trade pages, otherwise beside the depth frame left of the trade pages.

class QWidget;
class TMainFrame;

void ArrangeEntrustPanel(TMainFrame& frame, QWidget& panel, bool rowStyle);
