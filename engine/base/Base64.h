#pragma once

namespace fern {

// Decodes standard Base64 into a caller buffer large enough for inputLength * 3 / 4 bytes. Returns the
// number of errors (0 or 1); outputLength receives the bytes written.
int base64Decode(const unsigned char* input, unsigned int inputLength, unsigned char* output,
                 unsigned int* outputLength);

// Decodes into a malloc'd buffer the caller frees. Returns the decoded length; 0 and a null out on error.
int base64DecodeAlloc(const unsigned char* input, unsigned int inputLength, unsigned char** out);

}  // namespace fern
