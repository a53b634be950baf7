#include "designer/templateops.h"

namespace vimago {

TemplateOperations::TemplateOperations(TemplateListHost& host) : m_host(host) {}

// The operations are filled in with their tests; until then they do nothing.
int TemplateOperations::CheckPrintoutNames() const { return 0; }
bool TemplateOperations::Save() { return false; }
bool TemplateOperations::NewTemplate() { return false; }
bool TemplateOperations::Import() { return false; }
bool TemplateOperations::Delete() { return false; }
bool TemplateOperations::TestPrint() { return false; }
bool TemplateOperations::TestGraphicFile() { return false; }
int TemplateOperations::LoadTemplateFile(const QString&) { return -1; }

}  // namespace vimago
