// SPDX-License-Identifier: MIT
#ifndef TARVIK_EDITORVIEW_H
#define TARVIK_EDITORVIEW_H

// How every editor window shows its text.
struct ViewSettings
{
    static constexpr int MinFontPixels = 6;
    static constexpr int MaxFontPixels = 48;
    static constexpr int DefaultFontPixels = 12;

    bool wordWrap = true;
    int fontPixels = DefaultFontPixels; // the calculator font's size in pixels
    bool colouring = false;             // strings, comments, numbers and commands in colour
};

#endif
