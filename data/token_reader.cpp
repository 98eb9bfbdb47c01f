// The lexical layer shared by the `.names` file and the case files: one
// line buffer that counts lines, and the token reader that cuts its
// characters into names and values.
//
// Lines. Files are opened as bytes on every platform, and the line fill
// gives exactly what the Windows runtime's text mode with fgets(buffer,
// 10000) gives, so a file reads the same everywhere:
//   - CR LF arrives as LF; a CR not followed by LF stays a character;
//   - a Ctrl-Z byte (0x1A) ends the file, as Windows text mode does (chosen
//     for both platforms, so a file with a trailing Ctrl-Z reads the same);
//   - a NUL byte inside a line arrives as a blank, so the rest of the line
//     and its line end are still delivered (the buffer's own NUL marks the
//     end of its text);
//   - a line longer than 9999 characters arrives in pieces of 9999, and
//     each piece counts as a line.
//
// Tokens (stop is ':' in `.names`, none in case files):
//   token   := skipped* text end
//   skipped := blank | '|' comment-to-line-end
//   text    := (char | '\' any | '.' non-ending | blank+)*
//   end     := ',' | LF | '|' | stop | '.' followed by blank, '|' or EOF | EOF
// A run of blanks inside a token becomes one space, leading and trailing
// blanks are dropped, and a backslash takes the next character literally (a
// line feed after it counts as a blank). ":" followed at once by "=" ends a
// token with the delimiter '='.
#include "data/data.h"
#include "platform/platform.h"

char input_line_buffer[INPUT_LINE_CAPACITY] = "";
char* input_position = input_line_buffer;
int token_delimiter = END_OF_INPUT;

namespace {

constexpr int CTRL_Z = 0x1A;

// Fills input_line_buffer with the next line of file; returns the number of
// characters stored (0 at the end of the file).
//
// A Ctrl-Z is pushed back into the stream, so every later fill of the same
// file meets it again and the file stays ended; a byte read after a lone CR
// is pushed back the same way. One byte of push-back is all a stream
// guarantees, and at most one is ever pending.
int fill_line(std::FILE* file) {
    char* out = input_line_buffer;
    char* const last = input_line_buffer + INPUT_LINE_CAPACITY - 1;
    while (out < last) {
        int c = platform::read_byte(file);
        if (c == EOF) break;
        if (c == CTRL_Z) {
            std::ungetc(c, file);
            break;
        }
        if (c == '\r') {
            const int next = platform::read_byte(file);
            if (next == '\n') c = '\n';
            else if (next != EOF) std::ungetc(next, file);
        } else if (c == '\0') {
            c = ' ';
        }
        *out++ = static_cast<char>(c);
        if (c == '\n') break;
    }
    *out = '\0';
    return static_cast<int>(out - input_line_buffer);
}

inline int next_char(std::FILE* file) {
    if (*input_position != '\0')
        return static_cast<unsigned char>(*input_position++);
    return read_input_char(file);
}

// Skips the rest of the line after a '|'; returns the line feed or
// END_OF_INPUT that ends it.
int skip_comment(std::FILE* file) {
    int c;
    do c = next_char(file);
    while (c != '\n' && c != END_OF_INPUT);
    return c;
}

}  // namespace

int read_input_char(std::FILE* file) {
    if (*input_position == '\0') {
        if (fill_line(file) == 0) {
            input_line_buffer[0] = '\0';
            input_position = input_line_buffer;
            return END_OF_INPUT;
        }
        input_line_number += 1;
        input_position = input_line_buffer;
    }
    return static_cast<unsigned char>(*input_position++);
}

void reset_token_reader() {
    input_line_buffer[0] = '\0';
    input_position = input_line_buffer;
}

bool read_token(std::FILE* file, char* buffer, int capacity, int stop) {
    int c;
    for (;;) {
        c = next_char(file);
        if (c == '|') c = skip_comment(file);
        if (!is_blank_char(c)) break;
    }
    if (c == END_OF_INPUT) {
        token_delimiter = END_OF_INPUT;
        return false;
    }

    // Every character that reaches the count is one the token may store at
    // most once, so a count below capacity keeps the text and its NUL inside
    // the buffer.
    char* out = buffer;
    int count = 0;
    if (c != stop) {
        for (;;) {
            if (c == ',' || c == '\n' || c == '|' || c == END_OF_INPUT) break;
            if (++count >= capacity) report_error(13, "", "");
            if (c == '.') {
                c = next_char(file);
                if (is_blank_char(c) || c == '|' || c == END_OF_INPUT) break;
                *out++ = '.';
            } else {
                if (c == '\\') {
                    c = next_char(file);
                    if (c == END_OF_INPUT) break;
                }
                if (is_blank_char(c)) {
                    *out++ = ' ';
                    do c = next_char(file);
                    while (c == ' ' || c == '\t');
                } else {
                    *out++ = static_cast<char>(c);
                    c = next_char(file);
                }
            }
            if (c == stop) break;
        }
    }

    if (c == '|') c = skip_comment(file);
    token_delimiter = c;
    if (c == ':' && *input_position == '=') {
        input_position++;
        token_delimiter = '=';
    }
    while (out > buffer && is_blank_char(static_cast<unsigned char>(out[-1]))) out--;
    *out = '\0';
    if (out == buffer) {
        const char text[2] = {(is_blank_char(c) || c == END_OF_INPUT) ? '.' : static_cast<char>(c), '\0'};
        report_error(15, "", text);
    }
    return true;
}
