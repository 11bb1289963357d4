/*
 * Parses INI bytes into a preamble and a list of sections whose lines keep their raw bytes, edits
 * them by key, and writes them back. FromBytes splits the lines and groups them under sections,
 * but decodes only the preamble; a section's lines are decoded later, on the first Find, through
 * Section::Decode, which also builds keyIndex. Lookups pass every name through Fold, so case and
 * line breaks never split one name into two. An edit clears a line's raw bytes so ToBytes rebuilds
 * that line from key and value, while untouched lines go out as they were read.
 */
#include "ini/ini_document.h"

#include "util/native_path.h"

#include <string_view>

namespace {

// Text is kept as the file's bytes: valid UTF-8 reads as usual, and every
// other byte as the escape the path codec gives it, so a path of any bytes
// goes through a load and a save unchanged (never as U+FFFD).
QString Decoded(const char* data, qsizetype size) {
    return PathFromNative(std::string_view(data, static_cast<std::size_t>(size)));
}
QByteArray Encoded(const QString& text) { return QByteArray::fromStdString(PathToNative(text)); }

const QByteArray kBom("\xEF\xBB\xBF", 3);

bool HasLineBreak(const QString& text) { return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')); }

} // namespace

QString IniDocument::SingleLine(const QString& text) {
    if (!HasLineBreak(text))
        return text;
    QString line = text;
    // CR LF is replaced first so it becomes one space rather than two; for example, "a\r\nb" gives
    // "a b".
    return line.replace(QLatin1String("\r\n"), QLatin1String(" "))
        .replace(QLatin1Char('\n'), QLatin1Char(' '))
        .replace(QLatin1Char('\r'), QLatin1Char(' '));
}

void IniDocument::DecodeLine(Line& line) {
    const QByteArray& raw = line.raw;
    const qsizetype eq = raw.indexOf('=');
    // No "=" (eq is -1), or "=" as the first byte, means the line holds no key; it stays isKey
    // false and is written back raw.
    if (eq <= 0)
        return;
    qsizetype first = 0;
    while (first < raw.size() && (raw.at(first) == ' ' || raw.at(first) == '\t'))
        ++first;
    // A line whose first non-blank byte is ';' is a comment, even if it contains "=".
    if (first < raw.size() && raw.at(first) == ';')
        return;
    line.key = Decoded(raw.constData(), eq).trimmed();
    // The key is trimmed but the value is not, so "a = b" gives key "a" and value " b".
    line.value = Decoded(raw.constData() + eq + 1, raw.size() - eq - 1);
    // A key that trims to nothing, as in "  =x", does not count as a key.
    line.isKey = !line.key.isEmpty();
}

void IniDocument::Section::Decode() const {
    if (decoded)
        return;
    // Lines are decoded in place through the mutable members, which lets the const Find decode as
    // well.
    for (Line& line : lines)
        DecodeLine(line);
    decoded = true;
    Reindex();
}

void IniDocument::Section::Reindex() const {
    keyIndex.clear();
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        if (!lines[i].isKey)
            continue;
        const QString folded = Fold(lines[i].key);
        // Only the first line holding a key is indexed, so every read sees the first occurrence.
        if (!keyIndex.contains(folded))
            keyIndex.insert(folded, i);
    }
}

IniDocument IniDocument::FromBytes(const QByteArray& bytes) {
    IniDocument doc;
    qsizetype pos = bytes.startsWith(kBom) ? kBom.size() : 0;
    Section* current = nullptr;
    const qsizetype size = bytes.size();
    while (pos < size) {
        qsizetype end = bytes.indexOf('\n', pos);
        if (end < 0)
            end = size;
        qsizetype lineEnd = end;
        // A CR just before the LF belongs to the line end; for example, "a=1\r\n" gives raw "a=1".
        if (lineEnd > pos && bytes.at(lineEnd - 1) == '\r')
            --lineEnd;
        QByteArray raw = bytes.mid(pos, lineEnd - pos);
        pos = end + 1;
        // Because raw itself is changed here, a saved file carries the space too.
        if (raw.contains('\r'))
            raw.replace('\r', ' ');

        const QByteArray trimmed = raw.trimmed();
        // Even "[]" passes this test and gives a section with an empty name.
        if (trimmed.size() >= 2 && trimmed.startsWith('[') && trimmed.endsWith(']')) {
            const QString name = Decoded(trimmed.constData() + 1, trimmed.size() - 2).trimmed();
            // A repeated header reopens the first section of that folded name: its own header
            // bytes are dropped and its lines are appended there, so a save merges the two
            // sections.
            current = doc.FindRaw(name);
            if (!current) {
                doc.fSections.push_back(Section{raw, name, {}, {}, false});
                auto it = std::prev(doc.fSections.end());
                doc.fSectionIndex.insert(Fold(name), it);
                current = &*it;
            }
            continue;
        }

        Line line;
        line.raw = raw;
        if (current) {
            current->lines.push_back(std::move(line));
        } else {
            // Preamble lines are decoded at once, since no section will decode them later.
            DecodeLine(line);
            doc.fPreamble.push_back(std::move(line));
        }
    }
    // A file that ends with a line break gives no extra empty line.
    return doc;
}

QByteArray IniDocument::ToBytes() const {
    QByteArray out;
    out.reserve(1 << 16);
    out += kBom;
    auto writeLine = [&out](const Line& line) {
        // A null raw marks a changed or new line, which is rebuilt as key=value with no spaces
        // around the "=".
        if (!line.raw.isNull())
            out += line.raw;
        else
            out += Encoded(line.key) + '=' + Encoded(line.value);
        out += "\r\n";
    };
    for (const Line& line : fPreamble)
        writeLine(line);
    for (const Section& section : fSections) {
        if (!section.rawHeader.isNull())
            out += section.rawHeader;
        else
            out += '[' + Encoded(section.name) + ']';
        out += "\r\n";
        for (const Line& line : section.lines)
            writeLine(line);
    }
    return out;
}

IniDocument::Section* IniDocument::FindRaw(const QString& section) {
    auto it = fSectionIndex.constFind(Fold(section));
    // This lookup does not decode, which lets FromBytes add lines to a section that is still being
    // filled.
    return it == fSectionIndex.constEnd() ? nullptr : &**it;
}

IniDocument::Section* IniDocument::Find(const QString& section) {
    Section* s = FindRaw(section);
    if (s)
        s->Decode();
    return s;
}

const IniDocument::Section* IniDocument::Find(const QString& section) const {
    auto it = fSectionIndex.constFind(Fold(section));
    if (it == fSectionIndex.constEnd())
        return nullptr;
    const Section* s = &**it;
    s->Decode();
    return s;
}

// Only the index is checked, so the section is not decoded.
bool IniDocument::HasSection(const QString& section) const { return fSectionIndex.contains(Fold(section)); }

bool IniDocument::HasKey(const QString& section, const QString& key) const {
    const Section* s = Find(section);
    return s && s->keyIndex.contains(Fold(key));
}

QStringList IniDocument::SectionNames() const {
    QStringList names;
    names.reserve(static_cast<qsizetype>(fSections.size()));
    for (const Section& s : fSections)
        names << s.name;
    return names;
}

QStringList IniDocument::Keys(const QString& section) const {
    QStringList keys;
    const Section* s = Find(section);
    if (!s)
        return keys;
    for (int i = 0; i < static_cast<int>(s->lines.size()); ++i) {
        const Line& line = s->lines[i];
        // Only the first occurrence of a repeated key counts.
        if (line.isKey && s->keyIndex.value(Fold(line.key), -1) == i)
            keys << line.key;
    }
    return keys;
}

std::vector<std::pair<QString, QString>> IniDocument::Values(const QString& section) const {
    std::vector<std::pair<QString, QString>> values;
    const Section* s = Find(section);
    if (!s)
        return values;
    values.reserve(s->keyIndex.size());
    for (int i = 0; i < static_cast<int>(s->lines.size()); ++i) {
        const Line& line = s->lines[i];
        if (line.isKey && s->keyIndex.value(Fold(line.key), -1) == i)
            values.emplace_back(line.key, line.value);
    }
    return values;
}

QString IniDocument::Value(const QString& section, const QString& key, const QString& defaultValue) const {
    const Section* s = Find(section);
    if (!s)
        return defaultValue;
    auto it = s->keyIndex.constFind(Fold(key));
    return it == s->keyIndex.constEnd() ? defaultValue : s->lines[*it].value;
}

void IniDocument::SetValue(const QString& section, const QString& key, const QString& text) {
    const QString value = SingleLine(text);
    Section* s = Find(section);
    if (!s) {
        // A new section has a null rawHeader and starts out decoded, since it has no raw lines.
        fSections.push_back(Section{QByteArray(), SingleLine(section), {}, {}, true});
        auto it = std::prev(fSections.end());
        fSectionIndex.insert(Fold(section), it);
        s = &*it;
    }
    const QString folded = Fold(key);
    auto it = s->keyIndex.constFind(folded);
    if (it != s->keyIndex.constEnd()) {
        Line& line = s->lines[*it];
        // An unchanged value keeps its raw bytes, so the line is written back byte for byte.
        if (line.value == value)
            return;
        // The stored spelling of the key stays; only the value changes.
        line.value = value;
        line.raw = QByteArray();
        return;
    }
    Line line;
    line.key = SingleLine(key);
    line.value = value;
    line.isKey = true;
    // A new key goes after the section's last key, before trailing blank lines.
    int insertAt = static_cast<int>(s->lines.size());
    // This walks back over blank lines that hold no key. For example, with the lines [a=1, ;c, "",
    // ""], insertAt ends at 2: the new key goes after the comment and before the blanks.
    while (insertAt > 0 && !s->lines[insertAt - 1].isKey && s->lines[insertAt - 1].raw.trimmed().isEmpty())
        --insertAt;
    if (insertAt == static_cast<int>(s->lines.size())) {
        s->lines.push_back(std::move(line));
        // An append leaves every existing index valid; an insert shifts the later lines, so the
        // whole index is rebuilt.
        s->keyIndex.insert(folded, insertAt);
    } else {
        s->lines.insert(s->lines.begin() + insertAt, std::move(line));
        s->Reindex();
    }
}

void IniDocument::DeleteKey(const QString& section, const QString& key) {
    Section* s = Find(section);
    if (!s)
        return;
    const QString folded = Fold(key);
    if (!s->keyIndex.contains(folded))
        return;
    // Every line holding the key is removed, not only the first, so a repeated key cannot come
    // back through a later line.
    std::erase_if(s->lines, [&](const Line& line) { return line.isKey && Fold(line.key) == folded; });
    s->Reindex();
}

void IniDocument::EraseSection(const QString& section) {
    auto it = fSectionIndex.find(Fold(section));
    if (it == fSectionIndex.end())
        return;
    // Erasing one node from the std::list leaves the other iterators in fSectionIndex valid.
    fSections.erase(*it);
    fSectionIndex.erase(it);
}
