// Names of the toolkit's classes, for headers that only pass them by pointer or reference.
#pragma once

class TObject;
class TComponent;
class TControl;
class TGraphicControl;
class TWinControl;
class TForm;
class TApplication;

struct TFont;
class TTextLine;
class TCanvas;
class TGraphic;
class TBitmap;
class TJPEGImage;
class TPicture;

class THostWindow;
class TDescriptionRegistry;
