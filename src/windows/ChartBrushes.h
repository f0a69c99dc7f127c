// The background brushes of the chart window classes, made by the charts as the background colour
// changes (a replaced one stays while the class of another chart kind may still paint with it).
#pragma once

// Frees them all once no chart is left (the program's end); the next chart makes its brush anew.
void FreeChartBackgroundBrushes();
