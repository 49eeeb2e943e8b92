// Streaming JSON with two-space indentation; the caller keeps keys and values paired.
#include "bench/JsonWriter.h"

#include <cmath>
#include <cstdio>

void JsonWriter::Indent()
{
    text += '\n';
    // Two spaces for each scope still open. The End methods pop their scope before calling this,
    // so a closing bracket lines up with the line that opened it.
    text.append(firstInScope.size() * 2, ' ');
}

void JsonWriter::BeforeValue()
{
    // Key has already written the comma and the line break, so the value stays on the key's line.
    if (afterKey) {
        afterKey = false;
        return;
    }
    if (!firstInScope.empty()) {
        // A comma goes before every entry but the first. At the top level no scope is open and
        // nothing is added.
        if (!firstInScope.back())
            text += ',';
        firstInScope.back() = false;
        Indent();
    }
}

void JsonWriter::BeginObject()
{
    BeforeValue();
    text += '{';
    firstInScope.push_back(true);
}

void JsonWriter::EndObject()
{
    // Needs an open scope. One that received nothing closes on the same line, as {}.
    const bool empty = firstInScope.back();
    firstInScope.pop_back();
    if (!empty)
        Indent();
    text += '}';
    if (firstInScope.empty())
        text += '\n';
}

void JsonWriter::BeginArray()
{
    BeforeValue();
    text += '[';
    firstInScope.push_back(true);
}

void JsonWriter::EndArray()
{
    const bool empty = firstInScope.back();
    firstInScope.pop_back();
    if (!empty)
        Indent();
    text += ']';
}

void JsonWriter::Key(const std::string& key)
{
    BeforeValue();
    WriteQuoted(key);
    text += ": ";
    afterKey = true;
}

void JsonWriter::String(const std::string& value)
{
    BeforeValue();
    WriteQuoted(value);
}

void JsonWriter::WriteQuoted(const std::string& value)
{
    text += '"';
    // Unsigned, so that UTF-8 bytes from 0x80 up are copied as they are; as negative chars they
    // would pass the < 0x20 test.
    for (unsigned char c : value) {
        switch (c) {
        case '"': text += "\\\""; break;
        case '\\': text += "\\\\"; break;
        case '\n': text += "\\n"; break;
        case '\t': text += "\\t"; break;
        case '\r': text += "\\r"; break;
        default:
            if (c < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                text += buffer;
            } else {
                text += char(c);
            }
        }
    }
    text += '"';
}

void JsonWriter::Number(double value)
{
    // JSON has no infinity or NaN. Null calls BeforeValue itself, hence the return before the call
    // below.
    if (!std::isfinite(value)) {
        Null();
        return;
    }
    BeforeValue();
    char buffer[40];
    // Six significant digits: 1234567 is written as 1.23457e+06. Integer keeps all digits.
    std::snprintf(buffer, sizeof buffer, "%.6g", value);
    text += buffer;
}

void JsonWriter::Integer(long long value)
{
    BeforeValue();
    text += std::to_string(value);
}

void JsonWriter::Bool(bool value)
{
    BeforeValue();
    text += value ? "true" : "false";
}

void JsonWriter::Null()
{
    BeforeValue();
    text += "null";
}
