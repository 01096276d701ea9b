/*
 * Turns BER bytes into a tree of nodes and back, so that a test peer can change a message and send
 * it on. WholeBerLength tells when a growing buffer holds a whole element, ParseBer then descends
 * through ParseAt, and SerializeBer computes the lengths anew from the contents, so an edited node
 * needs no length adjusted by hand.
 */
#include "support/BerTree.h"

namespace
{
// The header's length and the contents' length of the element at the front; false while the
// header is not all there.
bool ReadHeader(const std::string& bytes, size_t at, size_t& nHeader, size_t& nContents)
{
    if (bytes.size() < at + 2)
        return false;
    const auto first = static_cast<unsigned char>(bytes[at + 1]);
    nHeader = 2;
    nContents = first;
    // Long form: the low seven bits count the length octets that follow. 82 01 2c after the tag
    // means two octets, contents of 300 and a header of 4.
    if (first & 0x80)
    {
        const size_t nOctets = first & 0x7f;
        // A count of zero is the indefinite form, which is not supported.
        if (nOctets == 0 || nOctets > sizeof(size_t) || bytes.size() < at + 2 + nOctets)
            return false;
        nContents = 0;
        for (size_t i = 0; i < nOctets; ++i)
            nContents = nContents << 8 | static_cast<unsigned char>(bytes[at + 2 + i]);
        nHeader += nOctets;
    }
    return true;
}

bool ParseAt(const std::string& bytes, size_t at, size_t end, BerNode& node, size_t& next)
{
    size_t nHeader = 0, nContents = 0;
    if (!ReadHeader(bytes, at, nHeader, nContents) || at + nHeader + nContents > end)
        return false;
    node.tag = static_cast<unsigned char>(bytes[at]);
    next = at + nHeader + nContents;
    if (!node.Constructed())
    {
        node.value = bytes.substr(at + nHeader, nContents);
        return true;
    }
    for (size_t child = at + nHeader; child < next;)
    {
        node.children.emplace_back();
        // child goes in by value as the start and by reference as next, so the call itself moves
        // the loop to the following sibling.
        if (!ParseAt(bytes, child, next, node.children.back(), child))
            return false;
    }
    return true;
}

std::string Length(size_t n)
{
    if (n < 0x80)
        return std::string(1, static_cast<char>(n));
    std::string octets;
    for (; n > 0; n >>= 8)
        octets.insert(octets.begin(), static_cast<char>(n & 0xff));
    // 300 becomes 82 01 2c, the form ReadHeader takes apart.
    return static_cast<char>(0x80 | octets.size()) + octets;
}
}

size_t WholeBerLength(const std::string& bytes)
{
    size_t nHeader = 0, nContents = 0;
    if (!ReadHeader(bytes, 0, nHeader, nContents) || bytes.size() < nHeader + nContents)
        return 0;
    return nHeader + nContents;
}

bool ParseBer(const std::string& bytes, BerNode& node)
{
    node = BerNode();
    size_t next = 0;
    // Bytes left after the element make the parse fail.
    return ParseAt(bytes, 0, bytes.size(), node, next) && next == bytes.size();
}

std::string SerializeBer(const BerNode& node)
{
    std::string contents;
    if (node.Constructed())
        for (const BerNode& child : node.children)
            contents += SerializeBer(child);
    else
        contents = node.value;
    return static_cast<char>(node.tag) + Length(contents.size()) + contents;
}

BerNode BerPrimitive(unsigned char tag, std::string value)
{
    BerNode node;
    node.tag = tag;
    node.value = std::move(value);
    return node;
}

std::string BerIntegerValue(long nValue)
{
    std::string octets;
    do
    {
        octets.insert(octets.begin(), static_cast<char>(nValue & 0xff));
        nValue >>= 8;
    } while (nValue != 0 && nValue != -1);
    // A leading bit that does not say the sign needs one more octet.
    const bool bNegative = nValue < 0;
    // The loop leaves nValue at 0 or -1, the sign. 128 gives 80, which would read as negative, and
    // becomes 00 80; -129 gives 7f and becomes ff 7f.
    if (((static_cast<unsigned char>(octets[0]) & 0x80) != 0) != bNegative)
        octets.insert(octets.begin(), static_cast<char>(bNegative ? 0xff : 0x00));
    return octets;
}

long BerIntegerOf(const std::string& value)
{
    // Starting from all ones extends a negative sign: ff 7f gives -129. Empty contents give 0.
    unsigned long n = value.empty() || !(static_cast<unsigned char>(value[0]) & 0x80) ? 0 : ~0ul;
    for (const char c : value)
        n = n << 8 | static_cast<unsigned char>(c);
    return static_cast<long>(n);
}
