// Feeds arbitrary bytes to the help reader, as the help window reads its RTF file.
#include "platform/rtfreader.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QTextDocument>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vimago::fuzz::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vimago;
    QTextDocument document;
    const RtfReadResult r = RtfReader::read(fuzz::bytesOf(data, size), document);
    if (!r.ok() && r.problem.isEmpty())
        std::abort();
    document.toPlainText();
    document.setTextWidth(300);
    document.size();
    return 0;
}
