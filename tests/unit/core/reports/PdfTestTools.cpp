/*
 * Gives the PDF tests two views of a written file. One parses its bytes: ParsePdf follows
 * startxref to the cross-reference table, and PdfBytes then cuts objects and streams out by the
 * offsets found there. The other starts pdftotext, pdfinfo or qpdf through RunTool and turns their
 * output into words, text, a page count or a verdict. Broken layouts are mostly reported as
 * non-fatal gtest failures with an empty or partly filled result, so a caller carries on after
 * them and should check sizes before indexing.
 */
#include "PdfTestTools.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace pdftest
{
// The exit code stays -1 when the pipes or the program cannot be started, and is also -1 when the
// program ends by a signal. The argument list must hold at least the program name.
ToolResult RunTool(const std::vector<std::string>& argv)
{
    ToolResult result;
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);

    // The pointers refer to the caller's strings, which outlive the spawn call; posix_spawnp needs
    // the closing null pointer to find the end of the list.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to drop its copies of the write ends, or the reads below would never see the
    // end of the output after the child exits.
    close(out[1]);
    close(err[1]);
    if (rc != 0)
    {
        close(out[0]);
        close(err[0]);
        // posix_spawnp returns the error number itself, so rc and not errno is turned into text.
        result.strErr = std::string("cannot start ") + argv[0] + ": " + std::strerror(rc);
        return result;
    }

    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.strOut, &result.strErr};
    int open = 2;
    char buf[65536];
    // Both pipes are drained together: a tool that fills one pipe while the parent waits on the
    // other would block, and neither side would go on.
    while (open > 0)
    {
        if (poll(fds, 2, -1) < 0)
            break;
        for (int i = 0; i < 2; ++i)
        {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0)
                sinks[i]->append(buf, static_cast<size_t>(n));
            else
            {
                close(fds[i].fd);
                // poll skips negative descriptors, so a finished pipe stays in the array without
                // waking the loop again.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    result.nExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string ReadBytes(const std::string& path)
{
    // A file that cannot be opened gives an empty string and no failure here; ParsePdf then
    // reports it as having no startxref.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Inflate(const std::string& compressed)
{
    z_stream zs{};
    EXPECT_EQ(inflateInit(&zs), Z_OK);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    zs.avail_in = static_cast<uInt>(compressed.size());
    std::string out;
    char buf[16384];
    int rc = Z_OK;
    // Each round empties a 16384-byte buffer, so the output may be any length. Truncated input
    // ends the loop too: once inflate can make no progress it returns Z_BUF_ERROR, and the check
    // for Z_STREAM_END fails.
    while (rc == Z_OK)
    {
        zs.next_out = reinterpret_cast<Bytef*>(buf);
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        out.append(buf, sizeof buf - zs.avail_out);
    }
    EXPECT_EQ(rc, Z_STREAM_END) << "the content is not one complete zlib stream";
    EXPECT_EQ(zs.avail_in, 0u) << "bytes after the end of the zlib stream";
    inflateEnd(&zs);
    return out;
}

std::string PdfBytes::Object(unsigned nObject) const
{
    const auto it = inUse.find(nObject);
    if (it == inUse.end())
    {
        ADD_FAILURE() << "object " << nObject << " is not in the cross-reference table";
        return std::string();
    }
    const size_t start = static_cast<size_t>(it->second);
    const size_t end = bytes.find("endobj", start);
    if (end == std::string::npos)
    {
        ADD_FAILURE() << "object " << nObject << " has no endobj";
        return std::string();
    }
    // The 6 is the length of "endobj". With an offset of 15 and endobj found at 80, 71 bytes are
    // taken, the last at 85.
    return bytes.substr(start, end + 6 - start);
}

std::string PdfBytes::Content(unsigned nObject) const
{
    const auto it = inUse.find(nObject);
    if (it == inUse.end())
    {
        ADD_FAILURE() << "object " << nObject << " is not in the cross-reference table";
        return std::string();
    }
    const size_t start = static_cast<size_t>(it->second);
    const size_t lengthAt = bytes.find("/Length ", start);
    const size_t dataAt = bytes.find(">>stream\r\n", start);
    // A /Length found only after the stream keyword does not belong to this stream's dictionary,
    // so it counts as missing.
    if (lengthAt == std::string::npos || dataAt == std::string::npos || lengthAt > dataAt)
    {
        ADD_FAILURE() << "object " << nObject << " is not a stream";
        return std::string();
    }
    // The 8 skips "/Length " and the 10 skips ">>stream" with its CR LF, so data is the first
    // content byte. The declared length is then proved by the end marker that must follow it.
    const size_t length = std::strtoul(bytes.c_str() + lengthAt + 8, nullptr, 10);
    const size_t data = dataAt + 10;
    EXPECT_EQ(bytes.compare(data + length, 11, "\r\nendstream"), 0)
        << "the stream of object " << nObject << " does not end where /Length says";
    // A filter name found after the dictionary, or not at all (npos is larger than any position),
    // means the stream is not compressed and its bytes are returned as they are.
    if (bytes.find("/FlateDecode", start) > dataAt)
        return bytes.substr(data, length);
    return Inflate(bytes.substr(data, length));
}

PdfBytes ParsePdf(const std::string& path)
{
    PdfBytes pdf;
    pdf.bytes = ReadBytes(path);
    const std::string& b = pdf.bytes;
    // The search runs from the end, so the last startxref in the file counts.
    const size_t startxref = b.rfind("startxref\r\n");
    if (startxref == std::string::npos)
    {
        ADD_FAILURE() << "no startxref";
        return pdf;
    }
    pdf.nXrefPosition = std::strtoll(b.c_str() + startxref + 11, nullptr, 10);
    const size_t xref = static_cast<size_t>(pdf.nXrefPosition);
    if (b.compare(xref, 7, "xref\n0 ") != 0)
    {
        ADD_FAILURE() << "startxref does not point at the cross-reference table";
        return pdf;
    }
    char* end = nullptr;
    pdf.nXrefSize = static_cast<unsigned>(std::strtoul(b.c_str() + xref + 7, &end, 10));
    size_t at = static_cast<size_t>(end - b.c_str());
    if (b[at] != '\n')
    {
        ADD_FAILURE() << "subsection line does not end in LF";
        return pdf;
    }
    ++at;
    // An entry is a 10-digit offset, a blank, a 5-digit generation, a blank, the letter n or f and
    // two line-end bytes, which puts the letter at index 17. Free entries are kept in xrefEntries
    // but not in inUse. A table cut short leaves fewer entries than nXrefSize.
    for (unsigned i = 0; i < pdf.nXrefSize && at + 20 <= b.size(); ++i, at += 20)
    {
        const std::string entry = b.substr(at, 20);
        pdf.xrefEntries.push_back(entry);
        if (entry[17] == 'n')
            pdf.inUse[i] = std::strtoll(entry.c_str(), nullptr, 10);
    }
    return pdf;
}

namespace
{
std::string Unescape(std::string s)
{
    // The ampersand comes last so that nothing is decoded twice: "&amp;lt;" becomes "&lt;" and
    // stays so. Searching on from behind the replacement has the same purpose for "&amp;amp;".
    static const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&#39;", "'"}, {"&amp;", "&"}};
    for (const auto& [from, to] : entities)
        for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + std::strlen(to)))
            s.replace(p, std::strlen(from), to);
    return s;
}
} // namespace

std::vector<Word> ReadWords(const std::string& path)
{
    const ToolResult r = RunTool({"pdftotext", "-bbox", path, "-"});
    EXPECT_EQ(r.nExitCode, 0) << r.strErr;
    std::vector<Word> words;
    static const std::regex word(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">(.*)</word>");
    std::istringstream in(r.strOut);
    std::string line;
    int nPage = 0;
    while (std::getline(in, line))
    {
        // Words carry no page number of their own, so they get the number of page tags seen so
        // far.
        if (line.find("<page ") != std::string::npos)
            ++nPage;
        std::smatch m;
        if (std::regex_search(line, m, word))
            words.push_back({std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]),
                             Unescape(m[5]), nPage});
    }
    return words;
}

std::string ReadText(const std::string& path, int nFirst, int nLast, bool bRaw)
{
    std::vector<std::string> argv{"pdftotext", bRaw ? "-raw" : "-layout", "-enc", "UTF-8"};
    if (nFirst > 0)
        argv.insert(argv.end(), {"-f", std::to_string(nFirst), "-l", std::to_string(nLast)});
    argv.insert(argv.end(), {path, "-"});
    const ToolResult r = RunTool(argv);
    EXPECT_EQ(r.nExitCode, 0) << r.strErr;
    // Even with exit code 0, a warning on the error output fails the test.
    EXPECT_EQ(r.strErr, "") << "pdftotext complained";
    return r.strOut;
}

int PageCount(const std::string& path)
{
    const ToolResult r = RunTool({"pdfinfo", path});
    EXPECT_EQ(r.nExitCode, 0) << r.strErr;
    std::smatch m;
    static const std::regex pages("Pages:\\s+([0-9]+)");
    // Without a Pages line the result is -1, which no real count can equal.
    if (!std::regex_search(r.strOut, m, pages))
        return -1;
    return std::stoi(m[1]);
}

::testing::AssertionResult QpdfAccepts(const std::string& path)
{
    const ToolResult r = RunTool({"qpdf", "--check", path});
    // All three must hold: exit code 0, the sentence in the output and nothing on the error
    // output.
    if (r.nExitCode == 0 && r.strOut.find("No syntax or stream encoding errors found") != std::string::npos &&
        r.strErr.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "qpdf --check exit " << r.nExitCode << "\n" << r.strOut << r.strErr;
}

void ScratchFolder::SetUp()
{
    // mkdtemp writes the unique name over the X characters, so this must be a writable array. If
    // it fails, m_strFolder stays empty and TearDown removes nothing.
    char tmpl[] = "/tmp/tqb-pdf-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    m_strFolder = tmpl;
}

void ScratchFolder::TearDown()
{
    // With the error code overload, a folder that cannot be removed does not throw out of the
    // teardown.
    std::error_code ec;
    if (!m_strFolder.empty())
        std::filesystem::remove_all(m_strFolder, ec);
}
} // namespace pdftest
