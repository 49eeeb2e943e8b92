// A minimal streaming JSON writer for the benchmark's results: nested objects and arrays,
// escaped strings, and numbers that fall back to null when they are not finite.
#pragma once

#include <string>
#include <vector>

class JsonWriter {
public:
    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    // Inside an object: the key of the next value.
    void Key(const std::string& key);
    void String(const std::string& value);
    void Number(double value);
    void Integer(long long value);
    void Bool(bool value);
    void Null();

    const std::string& Text() const { return text; }

private:
    void BeforeValue();
    void Indent();
    void WriteQuoted(const std::string& value);

    std::string text;
    std::vector<bool> firstInScope;  // one entry per open object or array
    bool afterKey = false;
};
