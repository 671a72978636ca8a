// XLS export: a BIFF8 workbook with one sheet, cell texts in the shared
// string table.
#include <algorithm>
#include <stdexcept>

#include "core/text.h"
#include "store/export/compound_file.h"
#include "store/export/exporters.h"
#include "store/export/little_endian.h"

namespace fetchora::store {
namespace {

namespace rt {
constexpr std::uint16_t kBof = 0x0809;
constexpr std::uint16_t kEof = 0x000A;
constexpr std::uint16_t kCodePage = 0x0042;
constexpr std::uint16_t kWindow1 = 0x003D;
constexpr std::uint16_t kFont = 0x0031;
constexpr std::uint16_t kXf = 0x00E0;
constexpr std::uint16_t kStyle = 0x0293;
constexpr std::uint16_t kBoundSheet = 0x0085;
constexpr std::uint16_t kSst = 0x00FC;
constexpr std::uint16_t kContinue = 0x003C;
constexpr std::uint16_t kExtSst = 0x00FF;
constexpr std::uint16_t kDimensions = 0x0200;
constexpr std::uint16_t kColInfo = 0x007D;
constexpr std::uint16_t kWindow2 = 0x023E;
constexpr std::uint16_t kLabelSst = 0x00FD;
}  // namespace rt

constexpr std::size_t kMaxRecordData = 8224;
// Index of the one cell format: globals writes 15 style XFs first, numbered 0 to 14, so the cell
// XF that follows is 15.
constexpr std::uint16_t kCellXf = 15;
// With the title row this makes 65536 rows, the last with index 65535, which still fits the 16-bit
// row field.
constexpr std::size_t kMaxRows = 65535;  // plus the title row

// Writes a 4-byte header, type and data length, before the data. The offsets computed in
// SharedStrings and globals count on those 4 bytes.
void record(std::string& out, std::uint16_t type, const std::string& data) {
  if (data.size() > kMaxRecordData) throw std::logic_error("BIFF record too long");
  PutU16(out, type);
  PutU16(out, static_cast<std::uint16_t>(data.size()));
  out += data;
}

std::string bof(std::uint16_t kind) {
  std::string d;
  PutU16(d, 0x0600);  // BIFF8
  PutU16(d, kind);
  PutU16(d, 0x0DBB);  // build
  PutU16(d, 0x07CC);  // year
  PutU32(d, 0);
  PutU32(d, 0x06);
  return d;
}

void putUtf16(std::string& out, const std::u16string& s) {
  for (char16_t u : s) PutU16(out, u);
}

std::string font() {
  std::string d;
  PutU16(d, 200);  // 10 pt
  PutU16(d, 0);
  PutU16(d, 0x7FFF);  // automatic colour
  PutU16(d, 400);     // normal weight
  PutU16(d, 0);
  PutU8(d, 0);
  PutU8(d, 0);
  PutU8(d, 134);  // GB2312 character set
  PutU8(d, 0);
  const std::u16string name = u"宋体";
  PutU8(d, static_cast<std::uint8_t>(name.size()));
  PutU8(d, 1);  // UTF-16
  putUtf16(d, name);
  return d;
}

std::string xf(bool style) {
  std::string d;
  PutU16(d, 0);                        // font
  PutU16(d, 0);                        // General
  PutU16(d, style ? 0xFFF5 : 0x0001);  // locked; a style XF has no parent
  PutU8(d, 0x20);                      // bottom aligned
  PutU8(d, 0);
  PutU8(d, 0);
  PutU8(d, style ? 0xF4 : 0);
  PutU32(d, 0);
  PutU32(d, 0);
  PutU16(d, 0x20C0);
  return d;
}

// The shared string table, split into CONTINUE records as it grows. A
// string's header never splits; its characters may, each continuation
// starting with the option byte again.
class SharedStrings {
 public:
  // Strings are not merged when equal, so the n-th call gets index n - 1. The worksheet relies on
  // this to number its cells by counting.
  void add(const std::u16string& s) {
    ++count_;
    // Asks for the 3-byte header plus one character, so a record never ends directly after a
    // header whose text has yet to follow.
    if (room() < 3 + 2) next();
    // Taken after the possible record change, so it points at where the header really lands;
    // records_.size() is the index the current record will get.
    starts_.push_back({records_.size(), current_.size()});
    PutU16(current_, static_cast<std::uint16_t>(s.size()));
    PutU8(current_, 1);  // UTF-16
    std::size_t i = 0;
    while (i < s.size()) {
      if (room() < 2) {
        next();
        PutU8(current_, 1);
      }
      PutU16(current_, s[i++]);
    }
  }
  // SST with its CONTINUE records, then the EXTSST index into them.
  void write(std::string& out) {
    // Call once, after the last add: it closes the current record and puts the two counts in front
    // of the first. Both counts are equal because duplicates are kept.
    std::string first;
    PutU32(first, count_);
    PutU32(first, count_);
    records_.push_back(current_);
    records_[0].insert(0, first);
    std::vector<std::size_t> recordAt;
    for (std::size_t i = 0; i < records_.size(); ++i) {
      // Positions are taken from the length of out, so out must begin at the start of the workbook
      // stream.
      recordAt.push_back(out.size());
      record(out, i == 0 ? rt::kSst : rt::kContinue, records_[i]);
    }
    record(out, rt::kExtSst, index(recordAt));
  }

 private:
  // The first record keeps 8 bytes free for the two counts that write inserts later, leaving 8216
  // for strings.
  std::size_t room() const {
    return (records_.empty() ? kMaxRecordData - 8 : kMaxRecordData) - current_.size();
  }
  void next() {
    records_.push_back(current_);
    current_.clear();
  }
  // Where every dsst-th string starts: its stream position and its offset
  // in its record (both counting the record header).
  std::string index(const std::vector<std::size_t>& recordAt) const {
    // Grows the bucket so that there are at most 128 of them and the index fits one record: 2000
    // strings give 16 per bucket and 125 buckets.
    const std::size_t perBucket = std::max<std::size_t>(8, (count_ + 127) / 128);
    std::string d;
    PutU16(d, static_cast<std::uint16_t>(perBucket));
    for (std::size_t i = 0; i < starts_.size(); i += perBucket) {
      auto [rec, offset] = starts_[i];
      // Adds the 4-byte record header and, in the first record, the 8 bytes of counts; the very
      // first string is therefore at 12.
      const std::size_t inRecord = 4 + offset + (rec == 0 ? 8 : 0);
      PutU32(d, static_cast<std::uint32_t>(recordAt[rec] + inRecord));
      PutU16(d, static_cast<std::uint16_t>(inRecord));
      PutU16(d, 0);
    }
    return d;
  }
  std::vector<std::pair<std::size_t, std::size_t>> starts_;  // (record, offset in its data)
  std::vector<std::string> records_;
  std::string current_;
  std::uint32_t count_ = 0;
};

std::u16string cellText(const std::string& s) {
  std::u16string u = core::Utf8ToUtf16(s);
  if (u.size() > 32767) u.resize(32767);  // the longest text a cell holds
  return u;
}

// Builds the workbook-wide part of the stream. The sheet's position is not known yet, so
// sheetOffsetAt returns where the caller must patch it in.
std::string globals(const std::vector<std::vector<std::string>>& cells, std::size_t& sheetOffsetAt) {
  std::string g;
  record(g, rt::kBof, bof(0x0005));
  std::string cp;
  PutU16(cp, 1200);  // UTF-16
  record(g, rt::kCodePage, cp);
  std::string w1;
  for (std::uint16_t v : {0, 0, 0x4000, 0x2000, 0x0038, 0, 0, 1, 0x0258}) PutU16(w1, v);
  record(g, rt::kWindow1, w1);
  for (int i = 0; i < 5; ++i) record(g, rt::kFont, font());
  for (int i = 0; i < 15; ++i) record(g, rt::kXf, xf(true));
  record(g, rt::kXf, xf(false));
  std::string style;
  PutU16(style, 0x8000);
  PutU8(style, 0);
  PutU8(style, 0xFF);
  record(g, rt::kStyle, style);

  std::string sheet;
  // The field is the first in the record appended next, so it lies 4 header bytes past the current
  // end. Nothing may be added to g in between.
  sheetOffsetAt = g.size() + 4;
  PutU32(sheet, 0);  // patched once the globals' size is known
  PutU8(sheet, 0);
  PutU8(sheet, 0);
  const std::u16string name = u"接收记录";
  PutU8(sheet, static_cast<std::uint8_t>(name.size()));
  PutU8(sheet, 1);
  putUtf16(sheet, name);
  record(g, rt::kBoundSheet, sheet);

  SharedStrings sst;
  // Row by row, then cell by cell: worksheet must walk the cells in this same order.
  for (const auto& row : cells)
    for (const auto& c : row) sst.add(cellText(c));
  sst.write(g);
  record(g, rt::kEof, {});
  return g;
}

std::string worksheet(const std::vector<std::vector<std::string>>& cells) {
  std::string s;
  record(s, rt::kBof, bof(0x0010));
  std::string dim;
  PutU32(dim, 0);
  // One past the last used row, title row included.
  PutU32(dim, static_cast<std::uint32_t>(cells.size()));
  PutU16(dim, 0);
  PutU16(dim, static_cast<std::uint16_t>(kRecordColumns.size()));
  PutU16(dim, 0);
  record(s, rt::kDimensions, dim);
  for (std::size_t c = 0; c < kRecordColumns.size(); ++c) {
    std::string ci;
    PutU16(ci, static_cast<std::uint16_t>(c));
    PutU16(ci, static_cast<std::uint16_t>(c));
    // The unit is 1/256 of a character, taking a character as 7 pixels: 142 pixels give 5193,
    // about 20 characters.
    PutU16(ci, static_cast<std::uint16_t>(kRecordColumns[c].width * 256 / 7));  // pixels to character widths
    PutU16(ci, kCellXf);
    PutU16(ci, 0);
    PutU16(ci, 0);
    record(s, rt::kColInfo, ci);
  }
  std::string w2;
  for (std::uint16_t v : {0x06B6, 0, 0, 0x0040, 0, 0, 0, 0, 0}) PutU16(w2, v);
  record(s, rt::kWindow2, w2);
  // Counts through the shared strings in the order globals added them; skipping a cell in only one
  // of the two loops would shift all later texts.
  std::uint32_t index = 0;
  for (std::size_t r = 0; r < cells.size(); ++r) {
    for (std::size_t c = 0; c < cells[r].size(); ++c) {
      std::string cell;
      PutU16(cell, static_cast<std::uint16_t>(r));
      PutU16(cell, static_cast<std::uint16_t>(c));
      PutU16(cell, kCellXf);
      PutU32(cell, index++);
      record(s, rt::kLabelSst, cell);
    }
  }
  record(s, rt::kEof, {});
  return s;
}

}  // namespace

std::string ExportAsXls(const GridTable& table) {
  // Checked before anything is built, since worksheet narrows row numbers to 16 bits and they
  // would wrap.
  if (table.rows.size() > kMaxRows) throw std::length_error("too many rows for an XLS sheet");
  std::vector<std::vector<std::string>> cells;
  cells.push_back(table.titles);
  cells.insert(cells.end(), table.rows.begin(), table.rows.end());

  std::size_t sheetOffsetAt = 0;
  std::string stream = globals(cells, sheetOffsetAt);
  // The worksheet is appended right after the globals, so their size is its offset; the patch has
  // to come before the append.
  SetU32(stream, sheetOffsetAt, static_cast<std::uint32_t>(stream.size()));
  stream += worksheet(cells);
  return MakeCompoundFile("Workbook", std::move(stream));
}

}  // namespace fetchora::store
