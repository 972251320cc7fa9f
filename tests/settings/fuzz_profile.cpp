// libFuzzer target: the profile reader and writer and the integer rule take any
// bytes; a write reads back and changes no other key's value.
#include "settings/profile_scanner.h"
#include "settings/profile_text.h"
#include "settings/settings_store.h"

#include <QList>

#include <cstdint>
#include <cstdlib>

using namespace velorin;

namespace {

// Feeds one input to the integer parser, the line scanner, the lookup and the writer, and aborts
// when a rule is broken. Section and key names from the input join a few fixed ones, and the value
// of each pair is recorded before a single write. Afterwards the written pair must read back and
// the other pairs must be unchanged.
void check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    // Text with a dollar sign is still parsed, but its result is not put through the decimal round
    // trip.
    if (const auto value = parseInteger(std::string_view(text.constData(), size));
        value && !text.contains('$'))
        check(parseInteger(std::to_string(*value)) == value);

    // Names as the file holds them, and the program's own.
    QList<QByteArray> sections = {"Fuentes", "Color", "Opciones"};
    QList<QByteArray> keys = {"Fuente", "color", "Logotipo"};
    profile::Scanner scanner(text);
    profile::Line line;
    // Six names are fixed, so the input adds at most ten. That bounds the lookups per pass to 64,
    // reached with 8 sections and 8 keys.
    while (scanner.next(line) && sections.size() + keys.size() < 16) {
        if (line.kind == profile::Line::Kind::Section)
            sections.append(scanner.sectionName(line).toByteArray());
        else if (line.kind == profile::Line::Kind::Entry)
            keys.append(scanner.splitEntry(line).key.toByteArray());
    }
    QList<std::optional<QByteArray>> before;
    for (const QByteArray& section : sections)
        for (const QByteArray& key : keys) {
            const auto value = profile::findValue(text, section, key);
            before.append(value ? std::optional(value->toByteArray()) : std::nullopt);
            // A cut between the two halves of a surrogate pair would leave invalid UTF-16.
            if (value)
                check(profile::cutToCharacters(QString::fromUtf8(*value), 1023).isValidUtf16());
        }

    // The input's length picks the pair: with 10 bytes and no added names, 10 % 3 gives "Color"
    // and 10 / 3 % 3 gives "Fuente".
    const QByteArray section = sections[qsizetype(size % std::size_t(sections.size()))];
    const QByteArray key = keys[qsizetype(size / 3 % std::size_t(keys.size()))];
    QByteArray value = text.left(40);
    // An entry is one line, so a line break in the value could not read back whole.
    value.replace('\n', "").replace('\r', "");
    const std::optional<QByteArray> written = profile::setValue(text, section, key, value);
    if (!written)
        return 0;
    check(profile::findValue(*written, section, key) == QByteArrayView(value));
    // Counts through the pairs in the same nested order that filled the earlier list, so it must
    // advance for skipped pairs too.
    qsizetype at = 0;
    for (const QByteArray& s : sections)
        for (const QByteArray& k : keys) {
            const auto now = profile::findValue(*written, s, k);
            // Names that match the written pair, perhaps in another spelling or as duplicates, may
            // have changed. For the rest, a missing value must also stay missing.
            if (!(profile::namesMatch(s, section) && profile::namesMatch(k, key)))
                check(now ? before[at] == now->toByteArray() : !before[at]);
            ++at;
        }
    return 0;
}
