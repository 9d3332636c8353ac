#include "preview_printer.h"

namespace varnholm::cli {

void WriteEscaped(std::ostream& out, std::string_view bytes)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::size_t plainFrom = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte >= 0x20 && byte != 0x7f) continue;
        out.write(bytes.data() + plainFrom, static_cast<std::streamsize>(i - plainFrom));
        const char escaped[] = {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xf]};
        out.write(escaped, sizeof escaped);
        plainFrom = i + 1;
    }
    out.write(bytes.data() + plainFrom, static_cast<std::streamsize>(bytes.size() - plainFrom));
}

void PreviewPrinter::Output(const std::string& outputName, const std::string& templateName, bool replaces)
{
    out_ << (replaces ? "would replace " : "would create ");
    WriteEscaped(out_, outputName);
    out_ << " from ";
    WriteEscaped(out_, templateName);
    out_ << '\n';
}

void PreviewPrinter::InsertionStarts(const std::string& templateName, std::uint64_t lineNumber)
{
    WriteEscaped(out_, templateName);
    out_ << ':' << lineNumber << ": ";
}

}  // namespace varnholm::cli
