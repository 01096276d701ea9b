#pragma once
#include <cstddef>
#include <string>
#include <vector>

// LDAP messages as a tree of BER elements, for test peers that read and change what passes
// through them. Definite lengths only, as LDAP sends them.

/// One element: its tag, and its children when constructed, else its contents.
struct BerNode
{
    unsigned char tag = 0;
    std::string value;
    std::vector<BerNode> children;

    bool Constructed() const { return (tag & 0x20) != 0; }
};

/// The length of the whole element at the front of the bytes, header and contents; 0 while it is
/// not all there.
size_t WholeBerLength(const std::string& bytes);

/// The element the bytes hold whole; false when they are not exactly one element.
bool ParseBer(const std::string& bytes, BerNode& node);

/// The element's bytes, every length in its shortest form.
std::string SerializeBer(const BerNode& node);

/// A primitive element.
BerNode BerPrimitive(unsigned char tag, std::string value);

/// An INTEGER's contents for a value, shortest form.
std::string BerIntegerValue(long nValue);
/// The value of an INTEGER's (or ENUMERATED's) contents.
long BerIntegerOf(const std::string& value);
