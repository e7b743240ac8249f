// The settings of PDF passwords and permissions.
#pragma once

#include "support/settings/setting.h"

namespace velmora {

extern CEnumSetting sts_ImfPDFSecurityType;                      // Kernel.Imf.PDF.PDFSecurity.Type
extern CBoolSetting sts_ImfPDFSecurityEncryptMetaData;           // Kernel.Imf.PDF.PDFSecurity.EncryptMetaData
extern CUStringSetting sts_ImfPDFSecurityUserPassword;           // Kernel.Imf.PDF.PDFSecurity.UserPassword
extern CStringSetting sts_ImfPDFSecurityUserPassword8Bit;        // Kernel.Imf.PDF.PDFSecurity.UserPassword8Bit
extern CUStringSetting sts_ImfPDFSecurityOwnerPassword;          // Kernel.Imf.PDF.PDFSecurity.OwnerPassword
extern CStringSetting sts_ImfPDFSecurityOwnerPassword8Bit;       // Kernel.Imf.PDF.PDFSecurity.OwnerPassword8Bit
extern CUStringSetting sts_ImfPDFSecurityAppendFromPassword;     // Kernel.Imf.PDF.PDFSecurity.AppendFromPassword
extern CStringSetting sts_ImfPDFSecurityAppendFromPassword8Bit;  // Kernel.Imf.PDF.PDFSecurity.AppendFromPassword8Bit
extern CUStringSetting sts_ImfPDFSecurityProcessPassword;        // Kernel.Imf.PDF.PDFSecurity.ProcessPassword
extern CStringSetting sts_ImfPDFSecurityProcessPassword8Bit;     // Kernel.Imf.PDF.PDFSecurity.ProcessPassword8Bit
extern CBoolSetting sts_ImfPDFSecurityEnablePrint;               // Kernel.Imf.PDF.PDFSecurity.EnablePrint
extern CBoolSetting sts_ImfPDFSecurityEnableModify;              // Kernel.Imf.PDF.PDFSecurity.EnableModify
extern CBoolSetting sts_ImfPDFSecurityEnableCopy;                // Kernel.Imf.PDF.PDFSecurity.EnableCopy
extern CBoolSetting sts_ImfPDFSecurityEnableAdd;                 // Kernel.Imf.PDF.PDFSecurity.EnableAdd
extern CBoolSetting sts_ImfPDFSecurityEnableForms;               // Kernel.Imf.PDF.PDFSecurity.EnableForms
extern CBoolSetting sts_ImfPDFSecurityEnableExtract;             // Kernel.Imf.PDF.PDFSecurity.EnableExtract
extern CBoolSetting sts_ImfPDFSecurityEnableAssemble;            // Kernel.Imf.PDF.PDFSecurity.EnableAssemble
extern CBoolSetting sts_ImfPDFSecurityEnablePrintQ;              // Kernel.Imf.PDF.PDFSecurity.EnablePrintQ
extern CUStringSetting sts_DTxtPDFAppendFromPassword;            // Kernel.DTxt.PDF.AppendFromPassword
extern CStringSetting sts_DTxtPDFAppendFromPassword8Bit;         // Kernel.DTxt.PDF.AppendFromPassword8Bit

}  // namespace velmora
