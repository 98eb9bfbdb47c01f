// The results viewer's copy as one rich-text document:
//
//   document  := prologue { paragraph } "}"
//   prologue  := header-with-font-table "\n" colour-table "\n" defaults "\n"
//   paragraph := converted-line "\par\cf0" "\n"
//
// Colour-table entries 0..3 are black, navy, red and green, so a colour
// code c of a coded line is entry c - 3. The defaults leave entry 1 (navy)
// selected, so the plain text of the first line copied is navy; every line
// end selects black for the lines after it.
#include <algorithm>
#include <cstring>

#include "workbench/logic/workbench_logic.h"

const char* const RICH_TEXT_PROLOGUE =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss MS Sans Serif;}{\\f1\\froman\\fcharset2 Symbol;}"
    "{\\f2\\fmodern\\fprq6 Courier;}{\\f3\\froman Times New Roman;}}\n"
    "{\\colortbl\\red0\\green0\\blue0;\\red0\\green0\\blue128;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}\n"
    "\\deflang1033\\pard\\li240\\plain\\f2\\fs20\\cf1\\sl192\\slmult1\n";

namespace {

constexpr const char* LINE_END = "\\par\\cf0\n";
constexpr const char* DOCUMENT_END = "}";

// "\cf1 " for navy, "\cf2 " for red, "\cf3 " for green; null for a code
// without a colour.
const char* colour_control(int code) {
    switch (code) {
    case DISPLAY_NAVY: return "\\cf1 ";
    case DISPLAY_RED: return "\\cf2 ";
    case DISPLAY_GREEN: return "\\cf3 ";
    default: return nullptr;
    }
}

}  // namespace

void append_rich_text_line(const char* line, bool* underline_open, std::string* out) {
    for (const char* p = line; *p && *p != '\n'; p++) {
        switch (*p) {
        case RUN_START: {
            // A code byte that is the line's end ends the line with it.
            if (p[1] == '\0' || p[1] == '\n') return;
            const int code = static_cast<unsigned char>(*++p);
            if (code == DISPLAY_UNDERLINE) {
                *out += "\\ul ";
                *underline_open = true;
            } else if (const char* control = colour_control(code)) {
                *out += control;
            }
            break;
        }
        case RUN_END:
            if (*underline_open) {
                *out += "\\ulnone ";
                *underline_open = false;
            } else {
                *out += "\\cf0 ";
            }
            break;
        case '\\':
        case '{':
        case '}':
            *out += '\\';
            *out += *p;
            break;
        default: *out += *p; break;
        }
    }
}

std::string rich_text_document(const char* const* lines, int first, int last) {
    std::string text;
    text.reserve(RICH_TEXT_STEP);
    text += RICH_TEXT_PROLOGUE;
    bool underline_open = false;
    std::string converted;
    for (int i = first; i <= last; i++) {
        converted.clear();
        append_rich_text_line(lines[i], &underline_open, &converted);
        converted += LINE_END;
        // Room for the line, the closing brace and the terminator, by half
        // again (at least a step), so a long selection is copied a few
        // times, not once per step.
        const std::size_t needed = text.size() + converted.size() + std::strlen(DOCUMENT_END) + 1;
        if (needed > text.capacity())
            text.reserve(std::max(needed, text.capacity() + std::max(text.capacity() / 2, RICH_TEXT_STEP)));
        text += converted;
    }
    text += DOCUMENT_END;
    return text;
}
