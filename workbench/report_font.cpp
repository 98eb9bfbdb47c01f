// The report font, made for a device: the results viewer's screen font,
// the printer's, and the viewer's test driver, which measures the font the
// workbench makes by linking this file.
#include <windows.h>

#include <cstring>

#include "workbench/workbench.h"

HFONT create_report_font(HDC dc, int tenths, bool underline) {
    const int saved = SaveDC(dc);
    SetGraphicsMode(dc, GM_ADVANCED);
    ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    POINT height = {0, font_device_height(GetDeviceCaps(dc, LOGPIXELSY), tenths)};
    DPtoLP(dc, &height, 1);
    LOGFONTA font = {};
    font.lfHeight = font_height_of_logical(height.y);
    font.lfUnderline = underline ? 1 : 0;
    // The face alone leaves the pitch to the device's font mapper, which on
    // a printer without the face may give a proportional one.
    font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    std::strcpy(font.lfFaceName, REPORT_FONT_FACE);
    HFONT created = CreateFontIndirectA(&font);
    RestoreDC(dc, saved);
    return created;
}
