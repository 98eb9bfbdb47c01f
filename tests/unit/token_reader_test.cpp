// The line buffer and the token reader: lexical rules, line ends of both
// platforms, overlength tokens, empty tokens.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/data.h"
#include "test_support.h"

namespace {

// Holds the text copied out of the buffer and the character that ended it, which may be ',', ':',
// '=', '\n' or END_OF_INPUT. Equality compares both, so the tables check where each token stopped
// as well as what it holds.
struct Token {
    std::string text;
    int delimiter;
    bool operator==(const Token& o) const { return text == o.text && delimiter == o.delimiter; }
};

// Lets gtest print a mismatched Token as {"text", delimiter}, with the delimiter shown as its
// number.
std::ostream& operator<<(std::ostream& os, const Token& t) {
    return os << "{\"" << t.text << "\", " << t.delimiter << "}";
}

// ended_run records that the reader threw RunEnd, as an overlength token does. output holds every
// message the reader wrote.
struct Reading {
    std::vector<Token> tokens;
    std::string output;
    bool ended_run = false;
};

// Reads every token of text (as the bytes of a file) with the given stop.
Reading read_all(const std::string& text, int stop) {
    TextFile file(text);
    reset_token_reader();
    input_line_number = 0;
    error_count = 0;
    std::strcpy(file_path, "t.names");
    CapturedOutput out;
    Reading r;
    char buffer[TOKEN_CAPACITY];
    try {
        // token_delimiter is a global set by each read_token call, so it is copied right after the
        // call, before the next read overwrites it.
        while (read_token(file.get(), buffer, TOKEN_CAPACITY, stop))
            r.tokens.push_back({buffer, token_delimiter});
    } catch (const RunEnd&) {
        // Tokens pushed before the throw are kept in the result.
        r.ended_run = true;
    }
    // Read while out is still alive, since its destructor puts the old output back and closes the
    // file.
    r.output = out.text();
    return r;
}

// A short name that keeps the expected-token tables on one line each.
constexpr int EOI = END_OF_INPUT;

// Reading moves the line number and counts messages; the reset puts both
// and the token reader back for the next test.
class TokenReader : public RunStateTest {};

// With a stop of ':' the colon ends a token, and ":=" ends it with '='. With NO_STOP_CHARACTER a
// colon is ordinary text.
TEST_F(TokenReader, LexicalRules) {
    struct Case {
        const char* name;
        std::string input;
        int stop;
        std::vector<Token> tokens;
    };
    const Case table[] = {
        {"comma separates", "a,b", NO_STOP_CHARACTER, {{"a", ','}, {"b", EOI}}},
        {"final point before line feed", "3.5.\n", NO_STOP_CHARACTER, {{"3.5", '\n'}}},
        {"inner point stays", "x.y", NO_STOP_CHARACTER, {{"x.y", EOI}}},
        {"point before blank ends", "a. b", NO_STOP_CHARACTER, {{"a", ' '}, {"b", EOI}}},
        {"point before comment", "a.|c\nb", NO_STOP_CHARACTER, {{"a", '\n'}, {"b", EOI}}},
        {"colon equals", "name :=", ':', {{"name", '='}}},
        {"colon", "name: x", ':', {{"name", ':'}, {"x", EOI}}},
        {"colon after inner point", "x.:", ':', {{"x.", ':'}}},
        {"colon is text in case files", "12:30:00,x", NO_STOP_CHARACTER, {{"12:30:00", ','}, {"x", EOI}}},
        {"comment after value", "a | remark\nb", NO_STOP_CHARACTER, {{"a", '\n'}, {"b", EOI}}},
        {"comment between tokens", "|head\n  | more\n a", NO_STOP_CHARACTER, {{"a", EOI}}},
        {"blanks fold", "  two  \t words ,x", NO_STOP_CHARACTER, {{"two words", ','}, {"x", EOI}}},
        {"escaped comma", "a\\,b", NO_STOP_CHARACTER, {{"a,b", EOI}}},
        {"escaped line feed joins", "a\\\nb", NO_STOP_CHARACTER, {{"a b", EOI}}},
        {"escaped stop", "a\\:b:", ':', {{"a:b", ':'}}},
        {"escaped bar and point", "a\\|\\.\\\\", NO_STOP_CHARACTER, {{"a|.\\", EOI}}},
        {"backslash at end of file", "ab\\", NO_STOP_CHARACTER, {{"ab", EOI}}},
        {"byte 0xFF is a character", "a\xff" "b,c", NO_STOP_CHARACTER, {{"a\xff" "b", ','}, {"c", EOI}}},
        {"CR LF reads as LF", "a,b\r\nc.\r\n", NO_STOP_CHARACTER, {{"a", ','}, {"b", '\n'}, {"c", '\n'}}},
        {"lone CR is a blank", "a\rb", NO_STOP_CHARACTER, {{"a b", EOI}}},
        {"Ctrl-Z ends the file", "a,b\x1a,c\n", NO_STOP_CHARACTER, {{"a", ','}, {"b", EOI}}},
        {"Ctrl-Z after CR", "a\r\x1a" "b", NO_STOP_CHARACTER, {{"a", EOI}}},
        {"NUL reads as a blank", std::string("a\0b,c\n", 6), NO_STOP_CHARACTER, {{"a b", ','}, {"c", '\n'}}},
        {"empty file", "", ':', {}},
        {"only blanks and comments", " \n|x\n\t", ':', {}},
    };
    for (const Case& c : table) {
        const Reading r = read_all(c.input, c.stop);
        EXPECT_EQ(r.tokens, c.tokens) << c.name;
        EXPECT_EQ(r.output, "") << c.name;
        // Every case must also write no message and leave the line buffer empty once the input is
        // exhausted.
        EXPECT_EQ(input_line_buffer[0], '\0') << c.name << ": the buffer is left empty";
    }
}

// An empty token is still returned with its delimiter, and each one gets a message naming the
// line. The character named can differ from the delimiter: ":=" names ':' while the token ends
// with '=', and a lone point names '.' while it ends with '\n'.
TEST_F(TokenReader, EmptyTokensGiveMessage15) {
    struct Case {
        const char* name;
        std::string input;
        int stop;
        std::vector<Token> tokens;
        std::string output;
    };
    const Case table[] = {
        {"two commas", "a,,b", NO_STOP_CHARACTER, {{"a", ','}, {"", ','}, {"b", EOI}},
         "\n*** line 1 of `t.names': missing name or value before `,'\n"},
        {"stop first", ": x", ':', {{"", ':'}, {"x", EOI}},
         "\n*** line 1 of `t.names': missing name or value before `:'\n"},
        {"colon equals first", ":= x", ':', {{"", '='}, {"x", EOI}},
         "\n*** line 1 of `t.names': missing name or value before `:'\n"},
        {"lone point", "x: .\n", ':', {{"x", ':'}, {"", '\n'}},
         "\n*** line 1 of `t.names': missing name or value before `.'\n"},
        {"escaped blank only", "\\ ,", NO_STOP_CHARACTER, {{"", ','}},
         "\n*** line 1 of `t.names': missing name or value before `,'\n"},
    };
    for (const Case& c : table) {
        const Reading r = read_all(c.input, c.stop);
        EXPECT_EQ(r.tokens, c.tokens) << c.name;
        EXPECT_EQ(r.output, c.output) << c.name;
    }
}

// A 999-character token followed by ',' fits. A 1000th character, or a point after 999 characters
// at the end or before a blank, ends the run with the overlength message, as does a 5000-character
// run.
TEST_F(TokenReader, OverlengthTokens) {
    const std::string n999(999, 'v');
    const Reading fits = read_all(n999 + ",x", NO_STOP_CHARACTER);
    ASSERT_EQ(fits.tokens.size(), 2u);
    EXPECT_EQ(fits.tokens[0].text, n999);
    EXPECT_FALSE(fits.ended_run);

    const std::string message = "\n*** line 1 of `t.names': overlength name: check data file formats\n";
    for (const std::string& input : {n999 + "v,", n999 + ".", n999 + ". x", std::string(5000, 'w')}) {
        const Reading r = read_all(input, NO_STOP_CHARACTER);
        EXPECT_TRUE(r.ended_run) << input.size();
        EXPECT_EQ(r.output, message) << input.size();
    }
    // A run of blanks counts once: 500 one-letter words, two blanks between.
    std::string words;
    // 500 letters and 499 folded blanks make 999 characters, exactly what fits. This only holds if
    // each double blank is stored once.
    for (int i = 0; i < 499; i++) words += "w  ";
    const Reading folded = read_all(words + "w", NO_STOP_CHARACTER);
    ASSERT_EQ(folded.tokens.size(), 1u);
    EXPECT_EQ(folded.tokens[0].text.size(), 999u);
}

TEST_F(TokenReader, LongLinesArriveInPieces) {
    // A line of 10000 characters and its line feed: a piece of 9999, then
    // 'z' and the line feed as the second line.
    TextFile file(std::string(9999, 'y') + "z\nq");
    reset_token_reader();
    input_line_number = 0;
    int count = 0;
    int c;
    while ((c = read_input_char(file.get())) == 'y') count++;
    EXPECT_EQ(count, 9999);
    EXPECT_EQ(c, 'z');
    EXPECT_EQ(input_line_number, 2);
    EXPECT_EQ(read_input_char(file.get()), '\n');
    EXPECT_EQ(read_input_char(file.get()), 'q');
    EXPECT_EQ(input_line_number, 3);
    // At the end every further read gives END_OF_INPUT again and leaves the line number at 3.
    EXPECT_EQ(read_input_char(file.get()), END_OF_INPUT);
    EXPECT_EQ(read_input_char(file.get()), END_OF_INPUT);
    EXPECT_EQ(input_line_number, 3);
}

TEST_F(TokenReader, LineNumbersCountLinesOfBothEndings) {
    const std::string lf = "a,\nb,\n\nc\n";
    const std::string crlf = "a,\r\nb,\r\n\r\nc\r\n";
    for (const std::string& input : {lf, crlf}) {
        TextFile file(input);
        reset_token_reader();
        input_line_number = 0;
        char buffer[TOKEN_CAPACITY];
        std::vector<int> lines;
        while (read_token(file.get(), buffer, TOKEN_CAPACITY, NO_STOP_CHARACTER)) lines.push_back(input_line_number);
        EXPECT_EQ(lines, (std::vector<int>{1, 2, 4}));
    }
}

TEST_F(TokenReader, LineEndsAcrossReadBlocks) {
    // The file is taken in blocks of 65536 bytes: a CR LF, a NUL and a
    // Ctrl-Z split across or lying at a block's edge read as anywhere else.
    for (std::size_t at : {65534u, 65535u, 65536u, 131071u}) {
        // A comma every 100 bytes from byte 100 gives at / 100 + 1 tokens. For 65534 the commas
        // lie at 100..65500, which is 655 commas and 656 tokens, and the last of these ends with
        // the CR LF's '\n'.
        std::string text(at, 'x');
        for (std::size_t i = 100; i < at; i += 100) text[i] = ',';
        const std::size_t tokens_before = at / 100 + 1;
        const std::string tail = std::string("\r\nq") + '\0' + "r\x1as";
        const Reading r = read_all(text + tail, NO_STOP_CHARACTER);
        ASSERT_EQ(r.tokens.size(), tokens_before + 1) << at;
        EXPECT_EQ(r.tokens[tokens_before - 1].delimiter, '\n') << at;
        // The NUL reads as a blank, giving "q r", and the Ctrl-Z ends the file, so 's' is never
        // returned.
        EXPECT_EQ(r.tokens.back(), (Token{"q r", EOI})) << at;
    }
}

TEST_F(TokenReader, CtrlZKeepsTheFileEnded) {
    // After the Ctrl-Z, the 'b' and the later lines are never read.
    TextFile file("a\x1a" "b\nc\n");
    reset_token_reader();
    EXPECT_EQ(read_input_char(file.get()), 'a');
    EXPECT_EQ(read_input_char(file.get()), END_OF_INPUT);
    EXPECT_EQ(read_input_char(file.get()), END_OF_INPUT);
}

// A read that finds only blanks returns false and sets token_delimiter to END_OF_INPUT without
// writing into the buffer.
TEST_F(TokenReader, FailedReadLeavesTheBufferAlone) {
    TextFile file("  \n");
    reset_token_reader();
    char buffer[TOKEN_CAPACITY] = "stale";
    EXPECT_FALSE(read_token(file.get(), buffer, TOKEN_CAPACITY, ':'));
    EXPECT_EQ(token_delimiter, END_OF_INPUT);
    EXPECT_STREQ(buffer, "stale");
}

}  // namespace
