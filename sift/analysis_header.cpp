// The header of the analysis file <stem>.sift and the one routine that
// opens the file: the header is written when a check opens the file and
// read back when an inspection opens it. The stream itself, with its
// checked writes, is analysis_file.cpp's.
//
// The header is a sequence of entries, each a key, '=',
// a value and exactly one separator (a blank or a line feed); the next key
// begins right after the separator:
//
//   entry       written as                                 holds
//   id          id="Quorvex R Y-MM-DD"\n                   release R (platform/release.h), date (below)
//   atts        atts="%d"\n                                max_att
//   att         att="name"                                 starts the line of attribute 1, 2, ...
//   sstat        sstat="%d"                                special_status, as a signed byte
//   def          def=<element>,<element>,...               only for a defined attribute
//   elts         elts="name of code 2","code 3",...        only when max_att_val >= 2
//   prec         prec="%d"                                 att_prec, only when > 0
//               \n                                         ends the attribute's line
//   label       label="name"\n                             only when label_att != 0
//   minabnorm   minabnorm="%g"\n                           the last entry
//
// A value is made of quoted texts: '"', the characters with a backslash
// before every '"' and '\', then '"'. Blanks and line feeds end a value
// only outside quotes.
//
// A definition element (att_def, in list order up to and including the
// first OP_END) is '=' for the first and ',' for the others, then
//
//   element  := '"' op '"' ':' operand             op: the DefinitionOp, "%d"
//   operand  := '"' text '"'                        OP_ATTRIBUTE: the attribute, "%d"
//                                                   OP_STRING: the text
//                                                   other ops: the float, "%g" (exact only)
//             | '?'                                 OP_STRING without text (a missing value)
//             | '#' hex hex hex hex hex hex hex hex other ops: the float's 32 bits
//
// The two unquoted forms carry what a quoted one cannot: a string element
// that has no text (an empty text would not equal a missing value), and a
// float whose "%g" text would read back as another float. The inspector
// must compute every definition exactly as the check did, and six
// significant digits are fewer than a float can need: 108.8089 prints as
// 108.809, another float, and x <= 108.8089 would then hold for x = 108.809
// in the inspection and not in the check. So a float keeps "%g" only when
// its text, read as the reader reads it, gives back its 32 bits (100, 0.5,
// 108.809, 1e+030); any other is written as its bits: constants with seven
// or more digits, the missing-value pattern, denormals other than the N/A
// pattern, infinities, NaN, and numbers at the edge of the range. The N/A
// pattern's text 1.4013e-045, the smallest denormal, reads back as exactly
// that pattern.
//
// The id's date: the local date of writing, except when the check has set a
// timestamp base from a year Y (set_timestamp_base) and the local date lies
// in another year; then it is the date of Y nearest to it (Y-01-01 or
// Y-12-31). The reader takes the year of the id as the base year, so an
// inspection encodes timestamps on exactly the scale of the check even when
// the local year and the universal year differ (around New Year).
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/number_format.h"
#include "platform/number_parse.h"
#include "platform/platform.h"
#include "platform/release.h"
#include "sift/sift.h"

const char* analysis_file_suffix = "";

namespace {

std::string analysis_suffix_text;  // what analysis_file_suffix points to

// The float of the number at the start of text, as every float of the
// header is read: the decimal reader's double, rounded to float; *end as
// platform::parse_decimal's.
float header_float(const char* text, const char** end) {
    return static_cast<float>(platform::parse_decimal(text, end, false));
}

// ---------------------------------------------------------------------------
// Writing

void write_line(const std::string& line) { write_analysis_text(line.data(), line.size()); }

// Appends prefix and the quoted text to line.
void write_quoted_value(const char* prefix, const char* text, std::string& line) {
    line += prefix;
    line += '"';
    for (const char* p = text ? text : ""; *p; p++) {
        if (*p == '"' || *p == '\\') line += '\\';
        line += *p;
    }
    line += '"';
}

constexpr double NA_VALUE_AS_DOUBLE = 0x1p-149;  // the float of NA_VALUE_BITS
static_assert(NA_VALUE_BITS == 1, "NA_VALUE_AS_DOUBLE is the float of bit pattern 1");
constexpr AttValue FLOAT_EXPONENT_MASK = 0x7F800000u;
constexpr AttValue FLOAT_MAGNITUDE_MASK = 0x7FFFFFFFu;

// Zero, or a finite number that is not denormal.
bool is_zero_or_normal(AttValue bits) {
    const AttValue exponent = bits & FLOAT_EXPONENT_MASK;
    if (exponent == FLOAT_EXPONENT_MASK) return false;
    return exponent != 0 || (bits & FLOAT_MAGNITUDE_MASK) == 0;
}

// True when the "%g" text of the float, read back as the header reader reads
// a number (header_float), gives exactly its bits. Only zeros and normal
// numbers qualify, whose widening and reading back no floating-point mode
// changes, so the answer is the same in the checker's flush-to-zero mode
// and in the inspector's default one.
bool g_format_carries(AttValue bits) {
    if (!is_zero_or_normal(bits)) return false;
    const std::string text = platform::format_text("%g", static_cast<double>(bits_to_float(bits)));
    return float_to_bits(header_float(text.c_str(), nullptr)) == bits;
}

AttValue operand_bits(const DefinitionElement& element) {
    AttValue bits;
    std::memcpy(&bits, &element.operand, sizeof bits);
    return bits;
}

void write_definition(const DefinitionElement* list, std::string& line) {
    line += " def";
    for (int i = 0;; i++) {
        const DefinitionElement& element = list[i];
        platform::format_append(line, "%c\"%d\"", i == 0 ? '=' : ',', static_cast<int>(element.op));
        if (element.op == OP_ATTRIBUTE) {
            platform::format_append(line, ":\"%lld\"", static_cast<long long>(element.operand.att));
        } else if (element.op == OP_STRING) {
            if (element.operand.text) write_quoted_value(":", element.operand.text, line);
            else line += ":?";
        } else {
            const AttValue bits = operand_bits(element);
            if (bits == NA_VALUE_BITS) {
                // The smallest denormal, 2^-149, formed as a double without
                // widening the float, which denormals-are-zero would make 0.
                platform::format_append(line, ":\"%g\"", NA_VALUE_AS_DOUBLE);
            } else if (g_format_carries(bits)) {
                platform::format_append(line, ":\"%g\"", static_cast<double>(bits_to_float(bits)));
            } else {
                platform::format_append(line, ":#%08x", static_cast<unsigned>(bits));
            }
        }
        if (element.op == OP_END) break;
    }
}

// The atts entry, one line per attribute, and the label entry.
void write_attribute_section() {
    std::string line;
    platform::format_append(line, "atts=\"%d\"\n", max_att);
    write_line(line);
    for (int a = 1; a <= max_att; a++) {
        line.clear();
        write_quoted_value("att=", att_name[a], line);
        platform::format_append(line, " sstat=\"%d\"",
                                static_cast<int>(static_cast<std::int8_t>(special_status[a])));
        if (att_def && att_def[a]) write_definition(att_def[a], line);
        if (max_att_val[a] >= 2) {
            // Code 1 ("N/A") is never written: the reader supplies it.
            write_quoted_value(" elts=", att_value_name[a][2], line);
            for (int code = 3; code <= max_att_val[a]; code++) {
                write_quoted_value(",", att_value_name[a][code], line);
            }
        }
        if (att_prec && att_prec[a] > 0) platform::format_append(line, " prec=\"%d\"", att_prec[a]);
        line += '\n';
        write_line(line);
    }
    if (label_att != 0) {
        line.clear();
        write_quoted_value("label=", att_name[label_att], line);
        line += '\n';
        write_line(line);
    }
}

// The year Y whose set_timestamp_base gave the current timestamp_base_day
// (the day number of 1 June of Y - 15), or 0 when no base is set or it came
// from no year of four digits.
int timestamp_base_year() {
    const int base = timestamp_base_day;
    if (base == 0) return 0;
    const int estimate = static_cast<int>((base - 93) / 365.2425) + 15;
    for (int year = estimate - 2; year <= estimate + 2; year++) {
        if (year < 15 || year > 9999) continue;
        char june_first[16];
        platform::format_to_buffer(june_first, sizeof june_first, "%04d-06-01", year - 15);
        if (parse_date(june_first) == base) return year;
    }
    return 0;
}

}  // namespace

std::string format_analysis_id(const std::tm& local_now) {
    int year = local_now.tm_year + 1900;
    int month = local_now.tm_mon + 1;
    int day = local_now.tm_mday;
    const int base_year = timestamp_base_year();
    if (base_year != 0 && base_year != year) {
        month = year < base_year ? 1 : 12;
        day = year < base_year ? 1 : 31;
        year = base_year;
    }
    return platform::format_text("id=\"Quorvex %s %d-%d%d-%d%d\"\n", platform::RELEASE, year, month / 10,
                                 month % 10, day / 10, day % 10);
}

namespace {

// Opens <stem><suffix> "wb" and writes the header; the records follow it.
void write_analysis_header(const char* suffix) {
    if (!open_analysis_file(suffix, true)) report_error(MessageCode::cannot_open, "", " for writing");
    write_line(format_analysis_id(platform::local_time_now()));
    write_attribute_section();
    write_line(platform::format_text("minabnorm=\"%g\"\n", static_cast<double>(minabnorm)));
}

}  // namespace

void switch_analysis_file(const char* suffix, bool write) {
    if (!analysis_file_released() && std::strcmp(analysis_file_suffix, suffix) == 0) return;
    analysis_suffix_text = suffix;
    analysis_file_suffix = analysis_suffix_text.c_str();
    if (analysis_file_is_written()) write_analysis_text("\n", 1);
    close_analysis_file();
    if (write) write_analysis_header(suffix);
    else read_analysis_header(suffix);
}

namespace {

// Reset once the file is released: the suffix then names no file.
constexpr RunGlobal header_globals[] = {
    {"analysis_file_suffix",
     [] {
         analysis_suffix_text.clear();
         analysis_file_suffix = "";
     },
     [] { return analysis_suffix_text.empty() && analysis_file_suffix[0] == '\0'; }},
};

}  // namespace

std::span<const RunGlobal> analysis_header_globals() { return header_globals; }

char* unquote_token(char* text) {
    const char* from = text + 1;
    char* to = text;
    while (*from != '\0' && *from != '"') {
        if (*from == '\\' && from[1] != '\0') from++;
        *to++ = *from++;
    }
    // The copy always trails the source by at least the opening quote, so
    // the terminator lands before the closing quote.
    *to = '\0';
    for (char* p = to + 1; p < from; p++) *p = '-';
    return text;
}

// ---------------------------------------------------------------------------
// Reading
//
// The reader treats the file as outside input. Beyond the grammar above it
// checks, with message 30 naming the entry:
//   - the shape of every value: exactly one quoted text, or for elts a
//     list of them separated by ',', or for def the element grammar; a
//     carriage return just before a line feed is dropped, so a file whose
//     line ends were converted still reads; a NUL byte is never valid;
//   - the order the writer keeps: one atts before any attribute entry; for
//     each attribute att first, then sstat, def, elts and prec at most once
//     each and in that order; no more att entries than atts announced, and
//     all of them before label and minabnorm;
//   - every number against the range of its table: atts 1..1000000 (no
//     check writes an analysis of no attribute, which would test nothing), sstat
//     a byte (-128..255), prec 0..255, at most 2^24 - 1 value codes;
//     minabnorm within what the levels 0 to 100 give (4..20);
//   - every definition by the compiler's own rules (check_definition):
//     known ops, attributes declared before the defined one and not
//     ignored, operand kinds, at most DEFINITION_STACK_CELLS pending, one
//     numeric or logical result; and a result that agrees with the
//     attribute (logical: the codes t and f; numeric: not discrete);
//   - a "discrete" attribute (value limit) without elts, which collected
//     no value in the check, gets its code 1 "N/A" as it had there, so an
//     N/A in new cases has a name and a code within max_att_val;
//   - a label that names an attribute must name an ignored attribute
//     without a definition, whose cells hold label-pool offsets;
//   - at least one attribute without a definition, which the new cases
//     give (a check of definitions alone is refused, so none writes one).
// Numbers inside quotes are read as the scanf conversion of the entry
// reads them: leading blanks skipped, the longest prefix that forms a
// number ("%d": sign and digits, 32-bit and saturating; "%g": a decimal
// number without hexadecimal, infinity or NaN forms), the rest ignored.

namespace {

constexpr int KEY_CAPACITY = 20;  // 19 characters and the terminator
// The value buffer and the definition lists start with these and grow by
// half (grown_capacity), so a long value is read in time linear in its
// length; the buffer's only bound is memory.
constexpr std::int64_t VALUE_GROWTH = 10000;
constexpr std::size_t VALUE_SPARE = 3;  // an escape pair and the terminator always fit
constexpr std::int64_t VALUE_LIMIT = INT64_MAX - static_cast<std::int64_t>(VALUE_SPARE);
constexpr int MAX_HEADER_ATTS = 1000000;
constexpr int LIST_GROWTH = 100;

enum HeaderKey : int {
    KEY_NONE = 0,
    KEY_ID = 1,
    KEY_ATTS = 2,
    KEY_ATT = 3,
    KEY_SSTAT = 4,
    KEY_ELTS = 5,
    KEY_PREC = 6,
    KEY_LABEL = 7,
    KEY_DEF = 8,
    KEY_MINABNORM = 9,
    KEY_COUNT = 10,
};

// Entry 0 is never matched: the lookup starts at 1.
constexpr auto header_keys = std::to_array<const char*>({
    "null", "id", "atts", "att", "sstat", "elts", "prec", "label", "def", "minabnorm",
});
static_assert(header_keys.size() == KEY_COUNT, "one text per header key");

// Where an attribute entry stands in its line: each must come after the
// one before it.
constexpr auto line_stage = std::to_array<int>({0, 0, 0, 0, 1, 3, 4, 0, 2, 0});
static_assert(line_stage.size() == KEY_COUNT, "one stage per header key");
constexpr int STAGE_CLOSED = 5;

char header_key[KEY_CAPACITY];
bool header_key_has_nul = false;
char* header_value = nullptr;          // header_value_capacity + VALUE_SPARE bytes
std::size_t header_value_capacity = 0;
std::size_t header_value_length = 0;
bool header_value_has_nul = false;

// The reader's place in the header.
struct HeaderReading {
    bool tables_made = false;  // atts has been read
    int att = 0;               // current attribute; 0 before the first att
    int stage = STAGE_CLOSED;  // line_stage of the latest entry of att
    bool has_elts = false;
    DefinitionValue def_value = DefinitionValue::invalid;  // of att's definition; invalid: none
    int value_capacity = 0;    // slots of att's value list
};
HeaderReading reading;

// The value buffer lives only while a header is read, so a run leaves no
// block behind whether the header was complete or refused.
struct HeaderValueRelease {
    HeaderValueRelease() = default;
    ~HeaderValueRelease() {
        std::free(header_value);
        header_value = nullptr;
        header_value_capacity = 0;
        header_value_length = 0;
    }
    HeaderValueRelease(const HeaderValueRelease&) = delete;
    HeaderValueRelease& operator=(const HeaderValueRelease&) = delete;
};

void grow_header_value() {
    const std::int64_t held = static_cast<std::int64_t>(header_value_capacity);
    header_value_capacity = static_cast<std::size_t>(grown_capacity(held, held + 1, VALUE_GROWTH, VALUE_LIMIT));
    header_value = static_cast<char*>(realloc_or_die(header_value, header_value_capacity + VALUE_SPARE));
}

void store_value_char(int c) {
    if (header_value_length >= header_value_capacity) grow_header_value();
    if (c == '\0') header_value_has_nul = true;
    header_value[header_value_length++] = static_cast<char>(c);
}

// The next byte of the header; the end of the file inside an entry is
// message 30 "EOF", a read error message 0.
int read_header_byte() {
    const int c = platform::read_byte(analysis_file);
    if (c != EOF) return c;
    if (std::ferror(analysis_file)) fail_analysis_read();
    refuse_analysis_entry("EOF");
}

// entry := key '=' value separator
// Reads one entry into header_key and header_value; returns the key's
// index in header_keys, or KEY_NONE.
int read_header_token() {
    int n = 0;
    header_key_has_nul = false;
    for (;;) {
        const int c = read_header_byte();
        if (c == '=') break;
        if (n == KEY_CAPACITY - 1) refuse_analysis_entry("EOF");
        if (c == '\0') header_key_has_nul = true;
        header_key[n++] = static_cast<char>(c);
    }
    header_key[n] = '\0';

    header_value_length = 0;
    header_value_has_nul = false;
    bool quoted = false;
    bool plain_carriage_return = false;  // the latest character was an unescaped CR outside quotes
    for (;;) {
        int c = read_header_byte();
        if (!quoted && (c == ' ' || c == '\n')) {
            if (c == '\n' && plain_carriage_return) header_value_length--;
            break;
        }
        plain_carriage_return = !quoted && c == '\r';
        store_value_char(c);
        if (c == '"') {
            quoted = !quoted;
        } else if (c == '\\') {
            c = read_header_byte();
            store_value_char(c);
        }
    }
    if (!header_value) grow_header_value();  // an empty first value still needs a buffer
    header_value[header_value_length] = '\0';

    if (header_key_has_nul) return KEY_NONE;
    for (int k = 1; k < KEY_COUNT; k++) {
        if (std::strcmp(header_key, header_keys[static_cast<std::size_t>(k)]) == 0) return k;
    }
    return KEY_NONE;
}

// Unquotes the quoted text at position (bounded by end) and moves position
// past its closing quote; false when no quoted text stands there.
bool take_quoted(char*& position, char* end, char*& plain) {
    if (position >= end || *position != '"') return false;
    plain = unquote_token(position);
    char* closing = plain + std::strlen(plain) + 1;
    while (closing < end && *closing != '"') closing++;
    if (closing >= end) return false;
    position = closing + 1;
    return true;
}

char* header_value_end() { return header_value + header_value_length; }

// The plain text of a value that must be exactly one quoted text.
char* single_quoted_value(const char* entry) {
    char* position = header_value;
    char* plain = nullptr;
    if (!take_quoted(position, header_value_end(), plain) || position != header_value_end()) {
        refuse_analysis_entry(entry);
    }
    return plain;
}

bool scan_int(const char* text, std::int32_t& value) {
    const char* end = nullptr;
    value = platform::parse_long32(text, &end);
    return end != text;
}

bool scan_float(const char* text, float& value) {
    const char* end = nullptr;
    value = header_float(text, &end);
    return end != text;
}

// A number of the single quoted value, within low..high.
std::int32_t int_entry(const char* entry, std::int32_t low, std::int32_t high) {
    std::int32_t value = 0;
    if (!scan_int(single_quoted_value(entry), value) || value < low || value > high) refuse_analysis_entry(entry);
    return value;
}

// atts: the attribute tables and the attribute run tables for n
// attributes, zeroed.
void make_header_tables(int n) {
    create_attribute_tables(n + 1);
    max_att = n;
    create_attribute_run_tables();
    label_att = 0;
}

// A value list holding only code 1, "N/A"; the codes read follow it.
void start_value_list(int a) {
    reading.value_capacity = LIST_GROWTH;
    create_value_list(a, reading.value_capacity);
}

void add_value_name(int a, const char* name) {
    if (value_list_full(a)) refuse_analysis_entry("elts");
    append_value_name(a, name, reading.value_capacity);
}

// Checks made when an attribute's line is complete.
void finish_attribute() {
    const int a = reading.att;
    if (a == 0 || reading.stage == STAGE_CLOSED) return;
    reading.stage = STAGE_CLOSED;
    // A "discrete" attribute that collected no value has only code 1 and
    // no elts entry; it still needs that code's name, as in the check.
    if (!reading.has_elts && (special_status[a] & SSTAT_DISCRETE_N)) start_value_list(a);
    if (reading.def_value != DefinitionValue::invalid) {
        const bool logical_codes = max_att_val[a] == 3 && (special_status[a] & SSTAT_DISCRETE_N) == 0;
        if (reading.def_value == DefinitionValue::logical ? !logical_codes : is_discrete_att(a)) {
            refuse_analysis_entry("def");
        }
    }
}

// The per-attribute entries need their attribute's att before them, in
// the writer's order.
void enter_line_stage(int key) {
    const int stage = line_stage[static_cast<std::size_t>(key)];
    if (!reading.tables_made || reading.att == 0 || reading.stage >= stage) {
        refuse_analysis_entry(header_keys[static_cast<std::size_t>(key)]);
    }
    reading.stage = stage;
}

// label and minabnorm follow the line of the last attribute. An analysis
// whose every attribute is defined gives new cases nothing to read; no
// check writes one.
void require_all_attributes() {
    if (!reading.tables_made) refuse_analysis_entry("atts");
    finish_attribute();
    if (reading.att != max_att) refuse_analysis_entry("att");
    if (!any_attribute_from_cases()) refuse_analysis_entry("def");
}

// ---- definitions ----------------------------------------------------------

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// operand := '"' text '"' | '?' | '#' 8 hex digits; false when malformed.
// The operand's form follows the op; whether the op and its operand make
// sense in the list is check_definition's to say.
bool read_operand(char*& position, char* end, DefinitionElement& element) {
    if (position < end && *position == '?') {
        position++;
        return element.op == OP_STRING;  // text stays null
    }
    if (position < end && *position == '#') {
        if (element.op == OP_ATTRIBUTE || element.op == OP_STRING || end - position < 9) return false;
        AttValue bits = 0;
        for (int i = 1; i <= 8; i++) {
            const char c = position[i];
            if (!is_hex_digit(c)) return false;
            bits = bits * 16 + static_cast<AttValue>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
        }
        position += 9;
        std::memcpy(&element.operand, &bits, sizeof bits);
        return true;
    }
    char* text = nullptr;
    if (!take_quoted(position, end, text)) return false;
    if (element.op == OP_STRING) {
        element.operand.text = copy_text(text);
        return true;
    }
    if (element.op == OP_ATTRIBUTE) {
        std::int32_t att = 0;
        if (!scan_int(text, att)) return false;
        element.operand.att = att;
        return true;
    }
    float number = 0;
    if (!scan_float(text, number)) return false;
    const AttValue bits = float_to_bits(number);
    std::memcpy(&element.operand, &bits, sizeof bits);
    return true;
}

// def := element (',' element)*, the last and only the last being OP_END.
// The list is att_def[a] from its first element on, and always ends with
// an OP_END, so a header refused half-way leaves a list that releases.
void read_definition_entry(int a) {
    missing_marker = bits_to_float(MISSING_VALUE_BITS);
    na_marker = bits_to_float(NA_VALUE_BITS);
    int capacity = LIST_GROWTH;
    DefinitionElement* list = calloc_array<DefinitionElement>(static_cast<std::uint64_t>(capacity));
    list[0].op = OP_END;
    att_def[a] = list;

    char* position = header_value;
    char* const end = header_value_end();
    for (int count = 0;; count++) {
        if (count >= capacity - 1) {
            const int grown = static_cast<int>(
                grown_capacity(capacity, static_cast<std::int64_t>(count) + 2, LIST_GROWTH, INT32_MAX));
            list = realloc_array(list, static_cast<std::uint64_t>(grown));
            std::memset(static_cast<void*>(list + capacity), 0,
                        sizeof(DefinitionElement) * static_cast<std::size_t>(grown - capacity));
            att_def[a] = list;
            capacity = grown;
        }
        char* op_text = nullptr;
        std::int32_t op = 0;
        if (!take_quoted(position, end, op_text) || !scan_int(op_text, op)) refuse_analysis_entry("def");
        // Ops are 16 bits: a larger number must not wrap onto another op.
        if (op < INT16_MIN || op > INT16_MAX || position >= end || *position != ':') refuse_analysis_entry("def");
        position++;

        DefinitionElement& element = list[count];
        element.op = static_cast<std::int16_t>(op);
        element.operand.att = 0;
        list[count + 1].op = OP_END;
        if (!read_operand(position, end, element)) refuse_analysis_entry("def");
        if (element.op == OP_END) {
            if (position != end) refuse_analysis_entry("def");
            break;
        }
        if (position >= end || *position != ',') refuse_analysis_entry("def");
        position++;
    }
    reading.def_value = check_definition(list, a);
    if (reading.def_value == DefinitionValue::invalid) refuse_analysis_entry("def");
}

// ---- the other entries ----------------------------------------------------

// id: the raw value's last 11 characters read as "%d-%d-%d" give the year
// of the timestamp base; a value without them changes nothing.
void read_id_entry() {
    if (header_value_length < 11) return;
    const char* p = header_value + header_value_length - 11;
    std::int32_t fields[3] = {0, 0, 0};
    for (int i = 0; i < 3; i++) {
        if (i > 0 && *p++ != '-') return;
        const char* end = nullptr;
        fields[i] = platform::parse_long32(p, &end);
        if (end == p) return;
        p = end;
    }
    if (fields[0] >= 1 && fields[0] <= 9999) set_timestamp_base(fields[0]);
}

void read_att_entry() {
    if (!reading.tables_made) refuse_analysis_entry("att");
    finish_attribute();
    if (reading.att >= max_att) refuse_analysis_entry("att");
    const char* name = single_quoted_value("att");
    const int a = ++reading.att;
    reading.stage = 0;
    reading.has_elts = false;
    reading.def_value = DefinitionValue::invalid;
    att_name[a] = copy_text(name);
    // Record 3 replaces them where the check cut a tail.
    low_limit[a] = -NO_LIMIT;
    high_limit[a] = NO_LIMIT;
}

void read_elts_entry(int a) {
    reading.has_elts = true;
    start_value_list(a);
    char* position = header_value;
    char* const end = header_value_end();
    for (;;) {
        char* name = nullptr;
        if (!take_quoted(position, end, name)) refuse_analysis_entry("elts");
        add_value_name(a, name);
        if (position == end) break;
        if (*position != ',') refuse_analysis_entry("elts");
        position++;
    }
}

void read_label_entry() {
    require_all_attributes();
    const char* name = single_quoted_value("label");
    // The cases of .cases come after the header: none of an earlier data
    // set may remain, nor its label texts.
    free_cases();
    label_att = 0;
    for (int a = 1; a <= max_att; a++) {
        if (std::strcmp(att_name[a], name) == 0) {
            label_att = a;
            break;
        }
    }
    // The label attribute's cells are offsets into the label pool: only an
    // ignored attribute without a definition gets them from the case reader.
    if (label_att != 0 && ((special_status[label_att] & SSTAT_IGNORED) == 0 || att_def[label_att])) {
        refuse_analysis_entry("label");
    }
}

}  // namespace

void read_analysis_header(const char* suffix) {
    if (!open_analysis_file(suffix, false)) report_error(MessageCode::cannot_open, "", "");
    reading = HeaderReading{};
    HeaderValueRelease value_release;

    for (;;) {
        const int key = read_header_token();
        if (key == KEY_NONE) refuse_analysis_entry(header_key);
        const char* entry = header_keys[static_cast<std::size_t>(key)];
        if (header_value_has_nul) refuse_analysis_entry(entry);
        switch (key) {
        case KEY_ID:
            read_id_entry();
            break;
        case KEY_ATTS:
            if (reading.tables_made) refuse_analysis_entry("atts");
            make_header_tables(int_entry("atts", 1, MAX_HEADER_ATTS));
            reading.tables_made = true;
            break;
        case KEY_ATT:
            read_att_entry();
            break;
        case KEY_SSTAT:
            enter_line_stage(key);
            special_status[reading.att] = static_cast<std::uint8_t>(int_entry("sstat", -128, 255));
            break;
        case KEY_DEF:
            enter_line_stage(key);
            read_definition_entry(reading.att);
            break;
        case KEY_ELTS:
            enter_line_stage(key);
            read_elts_entry(reading.att);
            break;
        case KEY_PREC:
            enter_line_stage(key);
            att_prec[reading.att] = static_cast<std::uint8_t>(int_entry("prec", 0, 255));
            break;
        case KEY_LABEL:
            read_label_entry();
            break;
        case KEY_MINABNORM: {
            require_all_attributes();
            float value = 0;
            // Only what a level of 0 to 100 gives: another value would flag
            // every new case (0 or less) or none (a huge one).
            if (!scan_float(single_quoted_value("minabnorm"), value) || !(value >= minabnorm_for_level(0)) ||
                !(value <= minabnorm_for_level(100)))
                refuse_analysis_entry("minabnorm");
            minabnorm = value;
            return;
        }
        default:
            refuse_analysis_entry(header_key);
        }
    }
}
