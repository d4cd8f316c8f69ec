// Request body fields.
#include "server/FormFields.h"

#include <algorithm>
#include <cctype>

namespace server {

namespace {

// Splits an HTTP request body into a map from field name to text, or gives nothing when the body
// is malformed. formFields picks a parser by media type: urlEncoded cuts at '&' and '=' and runs
// both halves through percentDecode, while multipart walks the boundary lines and copies content
// undecoded. Header and parameter names are compared in lower case after trimming spaces and tabs,
// and headerParameter finds both the boundary and a part's name. The parsers work on views into
// the caller's text and copy only what goes into the map, so no state outlives a call.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string lower(std::string_view text)
{
    std::string out(text);
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF, which bytes from 0x80 become where char is signed.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

std::string_view trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The value of parameter `name` in a header value like `form-data; name="x"`.
std::optional<std::string> headerParameter(std::string_view header, std::string_view name)
{
    size_t at = 0;
    // Parameters begin after a ';', so the leading value such as `form-data` is never taken for
    // one.
    while ((at = header.find(';', at)) != std::string_view::npos) {
        ++at;
        std::string_view rest = trim(header.substr(at));
        // rest runs to the end of the header, not to the next ';'. In `form-data; a; name=x` the
        // first key reads `a; name` and fails to match; the next ';' then yields `name`.
        const size_t eq = rest.find('=');
        if (eq == std::string_view::npos)
            continue;
        // Only the header's side is lowered, so callers must pass name in lower case.
        if (lower(trim(rest.substr(0, eq))) != name)
            continue;
        std::string_view value = rest.substr(eq + 1);
        if (!value.empty() && value.front() == '"') {
            // The search starts behind the opening quote. For `"x"` it finds index 2, and the
            // length 2 - 1 leaves x.
            const size_t end = value.find('"', 1);
            if (end == std::string_view::npos)
                return std::nullopt;
            return std::string(value.substr(1, end - 1));
        }
        return std::string(trim(value.substr(0, value.find(';'))));
    }
    return std::nullopt;
}

std::optional<std::map<std::string, std::string>> urlEncoded(std::string_view body)
{
    std::map<std::string, std::string> fields;
    while (!body.empty()) {
        const size_t amp = body.find('&');
        const std::string_view pair = body.substr(0, amp);
        // Without a further '&' the rest becomes empty, which ends the loop after this pair.
        body = amp == std::string_view::npos ? std::string_view() : body.substr(amp + 1);
        // Doubled or trailing separators, as in `a=1&&b=2&`, add no field.
        if (pair.empty())
            continue;
        // The pair is split before decoding, so an escaped %26 or %3D stays part of the data.
        // `a=b=c` gives a the value `b=c`, and a bare `a` gets an empty value.
        const size_t eq = pair.find('=');
        auto key = percentDecode(pair.substr(0, eq), true);
        auto value = percentDecode(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1), true);
        if (!key || !value)
            return std::nullopt;
        // emplace leaves an existing key alone, so the order of the pairs decides which duplicate
        // stays.
        fields.emplace(std::move(*key), std::move(*value));
    }
    return fields;
}

std::optional<std::map<std::string, std::string>> multipart(std::string_view boundary, std::string_view body)
{
    std::map<std::string, std::string> fields;
    const std::string delimiter = "--" + std::string(boundary);
    if (body.substr(0, delimiter.size()) != delimiter)
        return std::nullopt;
    size_t at = delimiter.size();
    // The line break before a delimiter belongs to the delimiter; searching for both together
    // keeps it out of the field's content.
    const std::string next = "\r\n" + delimiter;
    for (;;) {
        // Here at stands just behind a delimiter and so never past the end of body. At the very
        // end substr gives an empty view, which fails both tests and rejects a body that stops
        // without its closing delimiter.
        if (body.substr(at, 2) == "--")
            return fields; // the closing delimiter
        if (body.substr(at, 2) != "\r\n")
            return std::nullopt;
        at += 2;
        const size_t headersEnd = body.find("\r\n\r\n", at);
        if (headersEnd == std::string_view::npos)
            return std::nullopt;
        std::optional<std::string> name;
        for (std::string_view headers = body.substr(at, headersEnd - at); !headers.empty();) {
            const size_t eol = headers.find("\r\n");
            const std::string_view line = headers.substr(0, eol);
            headers = eol == std::string_view::npos ? std::string_view() : headers.substr(eol + 2);
            const size_t colon = line.find(':');
            // Other part headers, such as a content type, are passed over.
            if (colon != std::string_view::npos && lower(trim(line.substr(0, colon))) == "content-disposition")
                name = headerParameter(line.substr(colon + 1), "name");
        }
        const size_t contentStart = headersEnd + 4;
        const size_t end = body.find(next, contentStart);
        // One part without a name or without a following delimiter rejects the whole body,
        // including fields already collected.
        if (end == std::string_view::npos || !name)
            return std::nullopt;
        fields.emplace(std::move(*name), std::string(body.substr(contentStart, end - contentStart)));
        at = end + next.size();
    }
}

} // namespace

std::optional<std::string> percentDecode(std::string_view text, bool plusIsSpace)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            // A digit beyond the end counts as invalid, so a text ending in `%4` is refused and
            // not read past. `%41` gives 4 * 16 + 1 = 65, the letter A.
            const int hi = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
            const int lo = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
            if (hi < 0 || lo < 0)
                return std::nullopt;
            out.push_back(static_cast<char>(hi * 16 + lo));
            // Together with the loop's own step this passes the three characters of the escape.
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

bool isMultipart(std::string_view contentType)
{
    return lower(trim(contentType.substr(0, contentType.find(';')))) == "multipart/form-data";
}

std::optional<std::map<std::string, std::string>> formFields(std::string_view contentType, std::string_view body)
{
    const std::string type = lower(trim(contentType.substr(0, contentType.find(';'))));
    if (type == "application/x-www-form-urlencoded")
        return urlEncoded(body);
    if (type == "multipart/form-data") {
        const auto boundary = headerParameter(contentType, "boundary");
        // An empty boundary would leave a bare "--" as the delimiter, which ordinary content can
        // contain at the start of a line.
        if (!boundary || boundary->empty() || boundary->size() > 200)
            return std::nullopt;
        return multipart(*boundary, body);
    }
    return std::map<std::string, std::string>{};
}

} // namespace server
