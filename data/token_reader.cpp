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
#include <array>
#include <cstring>

#include "data/data.h"

char input_line_buffer[INPUT_LINE_CAPACITY] = "";
int token_delimiter = END_OF_INPUT;

namespace {

char* input_position = input_line_buffer;  // next character of input_line_buffer to hand out

constexpr int CTRL_Z = 0x1A;

// Bytes of the stream being read, taken from it in blocks. A block reader
// holds bytes ahead of the line buffer, so its state belongs to one stream:
// it starts afresh for another stream and at every reset_token_reader. Once
// the stream has ended (its end, or a Ctrl-Z) it stays ended.
constexpr std::size_t BLOCK_CAPACITY = 1 << 16;
char block[BLOCK_CAPACITY];
std::size_t block_next = 0;
std::size_t block_end = 0;
std::FILE* block_file = nullptr;
bool block_ended = false;

void start_block_reader(std::FILE* file) {
    block_file = file;
    block_next = block_end = 0;
    block_ended = false;
}

// Refills the block; false at the end of the stream. A read error is no
// end: it ends the run with message 0 naming the file being read.
bool refill_block(std::FILE* file) {
    if (block_ended) return false;
    block_next = 0;
    block_end = std::fread(block, 1, BLOCK_CAPACITY, file);
    if (block_end == 0) {
        if (std::ferror(file)) fail_input_file(file_path);
        block_ended = true;
    }
    return block_end > 0;
}

// Bytes the line fill handles one by one: the line feed, CR, NUL and
// Ctrl-Z. Runs of other bytes are copied whole.
constexpr std::array<bool, 256> line_special_bytes = [] {
    std::array<bool, 256> special{};
    for (int c : {int{'\n'}, int{'\r'}, int{'\0'}, CTRL_Z}) special[static_cast<std::size_t>(c)] = true;
    return special;
}();

// Fills input_line_buffer with the next line of file; returns the number of
// characters stored (0 at the end of the file).
int fill_line(std::FILE* file) {
    if (file != block_file) start_block_reader(file);
    char* out = input_line_buffer;
    char* const last = input_line_buffer + INPUT_LINE_CAPACITY - 1;
    while (out < last) {
        if (block_next == block_end && !refill_block(file)) break;
        const char* run = block + block_next;
        std::size_t n = block_end - block_next;
        if (n > static_cast<std::size_t>(last - out)) n = static_cast<std::size_t>(last - out);
        std::size_t i = 0;
        while (i < n && !line_special_bytes[static_cast<unsigned char>(run[i])]) i++;
        std::memcpy(out, run, i);
        out += i;
        block_next += i;
        if (i == n) continue;
        char c = block[block_next++];
        if (c == '\r') {
            // CR LF is one line feed; the byte after a lone CR stays unread.
            if ((block_next < block_end || refill_block(file)) && block[block_next] == '\n') {
                block_next++;
                c = '\n';
            }
        } else if (c == CTRL_Z) {
            block_ended = true;
            block_next = block_end;
            break;
        } else if (c == '\0') {
            c = ' ';
        }
        *out++ = c;
        if (c == '\n') break;
    }
    *out = '\0';
    return static_cast<int>(out - input_line_buffer);
}

// Characters that never end, escape or fold inside a token: everything but
// NUL (the end of the buffer's text), the blanks, ',', '.', ':', '\\' and
// '|'. A plain character is stored as it is.
constexpr std::array<bool, 256> plain_characters = [] {
    std::array<bool, 256> plain{};
    for (int c = 0; c < 256; c++) plain[static_cast<std::size_t>(c)] = true;
    for (unsigned char c : {'\0', ' ', '\t', '\r', '\n', ',', '.', ':', '\\', '|'}) plain[c] = false;
    return plain;
}();

// c is a byte 0..255 or END_OF_INPUT.
inline bool is_plain(int c) { return c >= 0 && plain_characters[static_cast<std::size_t>(c)]; }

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
    start_block_reader(nullptr);
}

bool token_reader_at_reset() {
    return input_line_buffer[0] == '\0' && input_position == input_line_buffer && block_file == nullptr &&
           block_next == 0 && block_end == 0 && !block_ended;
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
            if (is_plain(c)) {
                // A run of plain characters, straight from the line buffer;
                // each one counts.
                const char* run = input_position - 1;
                const char* p = input_position;
                while (is_plain(static_cast<unsigned char>(*p))) p++;
                const int n = static_cast<int>(p - run);
                if (count + n >= capacity) report_error(MessageCode::overlength_name, "", "");
                count += n;
                std::memcpy(out, run, static_cast<std::size_t>(n));
                out += n;
                input_position = const_cast<char*>(p);
                c = next_char(file);
                if (c == stop) break;
                continue;
            }
            if (c == ',' || c == '\n' || c == '|' || c == END_OF_INPUT) break;
            if (++count >= capacity) report_error(MessageCode::overlength_name, "", "");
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
        report_error(MessageCode::missing_name, "", text);
    }
    return true;
}
