// Test helpers - gzip data made in the test.
#include "gzip_support.h"

#include <gtest/gtest.h>
#include <zlib.h>

// Compresses all the bytes in one deflate call, into a buffer sized beforehand by deflateBound,
// then trims it to what was written.
std::string gzip_member(std::string_view bytes) {
  z_stream stream{};
  // Adding 16 to the window bits selects a gzip header and trailer.
  deflateInit2(&stream, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())) + 64, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}
