// Information files and history records: stored bytes at their offsets, crafted files refused, texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/user/MessageBox.h"
#include "filerecords/HistoryItem.h"
#include "filerecords/InfoFile.h"
#include "filerecords/LeBytes.h"
#include "tests/support/WavFixture.h"

namespace {

// Gives each test a temporary directory of its own. The tests write a record there, patch its raw
// bytes through Bytes and Put, and read it back, so no sample files are needed.
class InfoFileTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    // The process id and the test's name keep parallel runs, and tests within one run, out of each
    // other's files.
    dir = std::filesystem::temp_directory_path() /
          ("orva_info_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  void TearDown() override
  {
    // The files of a failed test stay on disk, so that the bytes that caused the failure can still
    // be examined.
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(dir);
  }
  std::string Path(const char* name) const { return (dir / name).string(); }
  // A file that cannot be opened gives an empty vector rather than an error, so check the size
  // before indexing into the result.
  static std::vector<uint8_t> Bytes(const std::string& path)
  {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  static void Put(const std::string& path, const std::vector<uint8_t>& bytes)
  {
    // The temporary stream replaces the old contents and is closed at the end of this statement,
    // so the file is complete before a following Read opens it.
    std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
  }
  std::filesystem::path dir;
};

// A written record: the revision-3 header, then each history record as a code and a 2048-byte blob.
TEST_F(InfoFileTest, WrittenRecordHasItsFieldsAtTheirOffsetsAndReadsBackByteForByte)
{
  CInfoFile info;
  info.SetI16(INFO_STEREO, 1);
  info.SetI32(INFO_RATE, 44100);
  info.SetI16(INFO_BITS, 16);
  info.SetI32(INFO_LENGTH, 123456);
  info.SetText(INFO_CONTENTS, "Side A");
  info.SetText(INFO_SOURCE, "/music/TAPE__00.WAV");
  // The field keeps 1023 characters and a terminator; the strlen check at offset 552 below
  // confirms the cut.
  info.SetText(INFO_COMMENTS, std::string(2000, 'c').c_str());  // longer than its 1024 bytes
  std::unique_ptr<CHistoryItem> pItem(CHistoryItem::Create(HISTORY_LOWPASS));
  // Load takes as many bytes as the item's kind defines, so this buffer must not be shorter than
  // that. The cutoff goes at 0 and the attenuation at 8, and both are looked for again in the
  // written file.
  BYTE blob[14] = {};
  PutF32(blob, 4000.0f);
  PutI16(blob + 8, 24);
  pItem->Load(blob);
  info.SetProcess(HISTORY_LOWPASS, pItem.get());
  // AddRecord returns the zero-based index of the new record. SetProcess above fills a separate
  // place in the header, so the same item ends up in the file twice.
  EXPECT_EQ(info.AddRecord(HISTORY_LOWPASS, pItem.get()), 0);
  // A record may be added without an item; it still takes a full 2050 bytes in the file.
  EXPECT_EQ(info.AddRecord(HISTORY_REVERSE, nullptr), 1);
  info.AddLocalKind(HISTORY_DEHISS);
  ASSERT_TRUE(info.Write(Path("A.INF").c_str()));

  std::vector<uint8_t> b = Bytes(Path("A.INF"));
  // 5680 bytes of header and two records of 2 + 2048 bytes make 9780. This has to be an ASSERT,
  // because the checks below index up to the second record at 7730.
  ASSERT_EQ(b.size(), 5680u + 2 * 2050u);
  EXPECT_STREQ((const char*)b.data(), "VERSION 2.0");
  EXPECT_EQ(LeI16(&b[146]), 1);
  EXPECT_EQ(LeI32(&b[148]), 44100);
  EXPECT_EQ(LeI16(&b[152]), 16);
  EXPECT_EQ(LeI32(&b[154]), 123456);
  EXPECT_STREQ((const char*)&b[226], "Side A");
  EXPECT_EQ(LeI32(&b[354]), 941020);
  EXPECT_EQ(LeI32(&b[358]), 12202310);
  EXPECT_STREQ((const char*)&b[362], "/music/TAPE__00.WAV");
  EXPECT_EQ(LeI16(&b[506]), 1);
  EXPECT_EQ(strlen((const char*)&b[552]), 1023u);
  EXPECT_EQ(LeI16(&b[1584]), 3);
  // The process code is at 1842 and its 2048-byte blob at 1844, so the blob ends at 3892, exactly
  // where the count of local kinds begins.
  EXPECT_EQ(LeI16(&b[1842]), HISTORY_LOWPASS);
  EXPECT_EQ(LeF32(&b[1844]), 4000.0f);
  EXPECT_EQ(b[3892], 1);
  EXPECT_EQ(b[3893], HISTORY_DEHISS);
  EXPECT_EQ(LeI32(&b[3926]), 2);
  EXPECT_EQ(LeI16(&b[5680]), HISTORY_LOWPASS);
  // The first record's blob starts after its 2-byte code, at 5682, so the attenuation put at blob
  // offset 8 is found at 5690.
  EXPECT_EQ(LeI16(&b[5682 + 8]), 24);
  EXPECT_EQ(LeI16(&b[5680 + 2050]), HISTORY_REVERSE);

  CInfoFile back;
  ASSERT_EQ(back.Read(Path("A.INF").c_str()), InfoReadResult::Ok);
  ASSERT_TRUE(back.Write(Path("B.INF").c_str()));
  // Comparing whole files also covers the bytes that the offset checks above do not name.
  EXPECT_EQ(Bytes(Path("B.INF")), b);
  EXPECT_EQ(back.GetHistoryCount(), 2);
  CInfoFile copy(back);  // deep copy
  // The original grows only after the copy was made; if the two shared their list of records, the
  // copy would now report 3.
  back.AddRecord(HISTORY_MAXIMIZE, nullptr);
  EXPECT_EQ(copy.GetHistoryCount(), 2);
  EXPECT_EQ(copy.GetHistoryType(1), HISTORY_REVERSE);
}

// Each damaged file is refused and the record keeps what it held.
TEST_F(InfoFileTest, DamagedFilesAreRefusedAndChangeNothing)
{
  CInfoFile good;
  good.SetText(INFO_CONTENTS, "kept");
  // One record makes the base file 5680 + 2050 = 7730 bytes. A count patched to 2 would need 9780,
  // which is what the "count past the records" case relies on.
  good.AddRecord(HISTORY_REVERSE, nullptr);
  ASSERT_TRUE(good.Write(Path("good.INF").c_str()));
  std::vector<uint8_t> base = Bytes(Path("good.INF"));

  // The reason and the offset the reader gives: the block that runs short (0 the version and name,
  // 144 the rest of the header) or the field out of range.
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*damage)(std::vector<uint8_t>&);
    InfoReadResult expected;
    // In the "first layout cut" case the 1000 bytes of 'x' hold no version text, so they count as
    // the first layout. That layout needs 1582 bytes, so the block from 144 runs short.
    LONGLONG nOffset;
  } cases[] = {
    {"short version", [](std::vector<uint8_t>& b) { b.resize(100); }, InfoReadResult::Truncated, 0},
    {"short header", [](std::vector<uint8_t>& b) { b.resize(3000); }, InfoReadResult::Truncated, 144},
    {"first layout cut", [](std::vector<uint8_t>& b) { b.assign(1000, 'x'); }, InfoReadResult::Truncated,
     144},
    {"33 local kinds", [](std::vector<uint8_t>& b) { b[3892] = 33; }, InfoReadResult::BadLocalKinds, 3892},
    {"count past the records", [](std::vector<uint8_t>& b) { PutI32(&b[3926], 2); },
     InfoReadResult::BadHistoryCount, 3926},
    {"negative count", [](std::vector<uint8_t>& b) { PutI32(&b[3926], -1); }, InfoReadResult::BadHistoryCount,
     3926},
    {"huge count", [](std::vector<uint8_t>& b) { PutI32(&b[3926], 0x7FFFFFFF); },
     InfoReadResult::BadHistoryCount, 3926},
    {"random rate", [](std::vector<uint8_t>& b) { PutI32(&b[148], -1688047295); }, InfoReadResult::BadField,
     148},
    {"stereo flag 2", [](std::vector<uint8_t>& b) { PutI16(&b[146], 2); }, InfoReadResult::BadField, 146},
    {"negative length", [](std::vector<uint8_t>& b) { PutI32(&b[154], -5); }, InfoReadResult::BadField, 154},
    {"revision 9", [](std::vector<uint8_t>& b) { PutI16(&b[1584], 9); }, InfoReadResult::BadField, 1584},
    {"random bytes",
     [](std::vector<uint8_t>& b) {
       // A fixed formula keeps the case repeatable. The file is long enough, so it is a field
       // value that gets refused: bytes 144 and 145 come out as 219 and 0.
       for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(i * 37 + 11);
     },
     InfoReadResult::BadField, 144},
  };
  for (const Case& c : cases) {
    // Each case damages a fresh copy, so the changes of one case do not leak into the next.
    std::vector<uint8_t> b = base;
    c.damage(b);
    Put(Path("bad.INF"), b);
    CInfoFile info;
    // The base file holds "kept" and one record, while this object holds "before" and none, so a
    // read that stored part of the file before failing would show in the two checks at the end of
    // the loop.
    info.SetText(INFO_CONTENTS, "before");
    EXPECT_EQ(info.Read(Path("bad.INF").c_str()), c.expected) << c.name;
    EXPECT_EQ(info.GetReadErrorOffset(), c.nOffset) << c.name;
    EXPECT_STREQ(info.GetText(INFO_CONTENTS), "before") << c.name;
    EXPECT_EQ(info.GetHistoryCount(), 0) << c.name;
  }
  // Texts without terminators end within their fields.
  std::vector<uint8_t> b = base;
  // Both fields are filled to their last byte: 226 + 128 = 354 and 1586 + 256 = 1842 are the
  // starts of the next fields. A reader that looked for a terminator beyond them would return
  // longer texts than the 127 and 255 expected below.
  std::memset(&b[226], 'z', 128);
  std::memset(&b[1586], 'n', 256);
  Put(Path("unterminated.INF"), b);
  CInfoFile info;
  ASSERT_EQ(info.Read(Path("unterminated.INF").c_str()), InfoReadResult::Ok);
  EXPECT_EQ(info.GetText(INFO_CONTENTS).GetLength(), 127);
  EXPECT_EQ(info.GetText(INFO_FILENAME).GetLength(), 255);
}

TEST_F(InfoFileTest, OlderLayoutsAndRevisions)
{
  // The first layout: 144 bytes of file name, then the fields up to the legacy flags.
  std::vector<uint8_t> first(1582, 0);
  // A path stands where later layouts have the version text. The file ends at 1582, before the
  // revision number at 1584.
  std::strcpy((char*)first.data(), "C:\\OLD\\SONG.WAV");
  PutI32(&first[148], 22050);
  Put(Path("first.INF"), first);
  CInfoFile info;
  ASSERT_EQ(info.Read(Path("first.INF").c_str()), InfoReadResult::Ok);
  EXPECT_STREQ(info.GetText(INFO_FILENAME), "C:\\OLD\\SONG.WAV");
  // The file had no version text, so the reader supplies the current one.
  EXPECT_STREQ(info.GetText(INFO_VERSION), "VERSION 2.0");
  EXPECT_EQ(info.GetI32(INFO_RATE), 22050);
  EXPECT_EQ(info.GetProcessType(), 0);
  ASSERT_TRUE(info.Write(Path("first3.INF").c_str()));
  // Writing brings an old record up to revision 3, whatever layout it was read from.
  EXPECT_EQ(LeI16(&Bytes(Path("first3.INF"))[1584]), 3);

  // Revision 2 keeps its local kinds but has no records; revisions 0 and 1 lose the kinds.
  for (int nRevision : {0, 1, 2}) {
    CInfoFile source;
    source.AddLocalKind(HISTORY_NOTCH);
    ASSERT_TRUE(source.Write(Path("rev.INF").c_str()));
    std::vector<uint8_t> b = Bytes(Path("rev.INF"));
    PutI16(&b[1584], nRevision);
    // In a revision 3 file without records a count of 5 would be refused as BadHistoryCount, so
    // the Ok below shows that the field is skipped.
    PutI32(&b[3926], 5);  // no reader of these revisions looks at it
    Put(Path("rev.INF"), b);
    CInfoFile back;
    ASSERT_EQ(back.Read(Path("rev.INF").c_str()), InfoReadResult::Ok) << nRevision;
    EXPECT_EQ(back.GetLocalKindCount(), nRevision == 2 ? 1 : 0) << nRevision;
    EXPECT_EQ(back.GetHistoryCount(), 0);
  }
}

TEST_F(InfoFileTest, LocalKindsPlayingTimeAndWaveFacts)
{
  CInfoFile info;
  // The list holds 32 kinds and further ones are dropped without replacing earlier ones: index 31
  // still holds 32 after 40 additions.
  for (int i = 1; i <= 40; ++i) info.AddLocalKind(i);
  info.AddLocalKind(3);
  EXPECT_EQ(info.GetLocalKindCount(), 32);
  EXPECT_EQ(info.GetLocalKind(31), 32);

  struct {
    // The packed time is decimal, two digits each for minutes, seconds and hundredths, with the
    // hours in front. 26460000 frames at 44100 Hz are 600 seconds, or 10:00.00, packed as 100000;
    // 3725 seconds are 1:02:05.00, packed as 1020500. A rate of zero gives 0 instead of a division
    // by zero.
    LONG nFrames, nRate, nPacked;
  } times[] = {{0, 44100, 0},
               {26460000, 44100, 100000},
               {44100 * 5999 / 100, 44100, 5999},
               {44100 * 3725, 44100, 1020500},
               {1, 0, 0}};
  for (auto& t : times) EXPECT_EQ(PackPlayingTime(t.nFrames, t.nRate), t.nPacked) << t.nFrames;

  WriteWav(Path("S.WAV"), 2, 8, 11025, 11025 * 3, [](int, int) { return 128; });
  info.InitFromWave(Path("S.WAV").c_str());
  EXPECT_EQ(info.GetI16(INFO_STEREO), 1);
  EXPECT_EQ(info.GetI16(INFO_BITS), 8);
  EXPECT_EQ(info.GetI32(INFO_RATE), 11025);
  // The length counts frames, not samples: three seconds of stereo are 33075 here, not 66150.
  EXPECT_EQ(info.GetI32(INFO_LENGTH), 11025 * 3);
  EXPECT_EQ(info.GetI32(INFO_PLAYTIME), 300);
  EXPECT_STREQ(info.GetText(INFO_FILENAME), Path("S.WAV").c_str());

  CString strName = "unchanged";
  // The only dot is in the directory's name, so the file has no extension to replace; the call
  // fails and leaves the output string alone.
  EXPECT_FALSE(MakeInfoFileName("/a.b/NAME", strName));
  EXPECT_STREQ(strName, "unchanged");
  ASSERT_TRUE(MakeInfoFileName("/a.b/TAPE.WAV", strName));
  EXPECT_STREQ(strName, "/a.b/TAPE.INF");
}

TEST(HistoryItem, EveryCodeMakesAnItemOfItsKindAndUnknownCodesAreDeClick)
{
  // The range runs past both ends of the valid codes, so -1, 0 and two codes above the last one
  // take the DeClick fallback.
  for (int nType = -1; nType <= HISTORY_LAST + 2; ++nType) {
    std::unique_ptr<CHistoryItem> pItem(CHistoryItem::Create(nType));
    ASSERT_TRUE(pItem);
    int nExpected = nType >= 1 && nType <= HISTORY_LAST ? nType : HISTORY_DECLICK;
    EXPECT_EQ(pItem->GetType(), nExpected);
    EXPECT_FALSE(pItem->GetName().IsEmpty()) << nType;
    EXPECT_GE(pItem->GetSize(), 1);
    EXPECT_LE(pItem->GetSize(), 256);
  }
  std::unique_ptr<CHistoryItem> p26(CHistoryItem::Create(26));
  EXPECT_STREQ(p26->GetName(), "DeClick");

  // A load takes exactly the kind's size; the rest of the blob keeps what it held.
  std::unique_ptr<CHistoryItem> pFade(CHistoryItem::Create(HISTORY_FADE_IN));
  // The buffers are much longer than the 12 bytes of a fade, so a Load or Store that went too far
  // would change byte 12.
  std::vector<BYTE> ones(64, 1), twos(64, 2), out(64, 0);
  pFade->SetText(std::string(40, 'x').c_str());
  pFade->Load(ones.data());
  EXPECT_EQ(pFade->GetBlob()[11], 1);
  EXPECT_EQ(pFade->GetBlob()[12], 'x');
  pFade->Store(out.data());
  EXPECT_EQ(out[11], 1);
  EXPECT_EQ(out[12], 0);
  std::unique_ptr<CHistoryItem> pOther(CHistoryItem::Create(HISTORY_FADE_IN));
  pOther->Load(ones.data());
  // Only the bytes that belong to the kind are compared: pFade still has 'x' from byte 12 on,
  // which pOther was never given.
  EXPECT_TRUE(pFade->IsEqual(*pOther));
  pOther->Load(twos.data());
  EXPECT_FALSE(pFade->IsEqual(*pOther));
}

CString Describe(int nType, const std::vector<BYTE>& blob)
{
  std::unique_ptr<CHistoryItem> pItem(CHistoryItem::Create(nType));
  // The padding lets a test pass a short or even empty blob, since Load reads the kind's full size
  // regardless of what the caller supplied.
  std::vector<BYTE> full(1024, 0);
  std::copy(blob.begin(), blob.end(), full.begin());
  pItem->Load(full.data());
  // The starting text tells a description that clears the string from one that does not touch it.
  CString s = "before";
  pItem->Describe(s);
  return s;
}

TEST(HistoryItem, Descriptions)
{
  std::vector<BYTE> eq(24, 0);
  PutI16(&eq[0], 1);
  PutI16(&eq[2], 3);
  EXPECT_STREQ(Describe(HISTORY_EQUALIZER, eq), "1 band equalization.\r\nGain values:  3 dB.");
  PutI16(&eq[0], 2);
  PutI16(&eq[4], -6);
  PutI16(&eq[22], 1);
  EXPECT_STREQ(Describe(HISTORY_EQUALIZER, eq),
               "2 band equalization.\r\nGain values:  3, -6 dB.\r\nLinear phase on.");
  // Bytes 2 to 21 have room for ten 16-bit gains, and the linear phase flag follows at 22.
  // Following the count of 30000 would run far beyond the blob.
  PutI16(&eq[0], 30000);  // a crafted band count stops at ten bands
  std::string strTen = (LPCSTR)Describe(HISTORY_EQUALIZER, eq);
  EXPECT_EQ(std::count(strTen.begin(), strTen.end(), ','), 9);
  // The expected ending is 24 characters long, so finding it at size - 24 means that the text ends
  // with it.
  EXPECT_EQ(strTen.rfind(" 0 dB.\r\nLinear phase on."), strTen.size() - 24);

  std::vector<BYTE> dc(42, 0);
  PutI16(&dc[0], 4 | 64);
  PutF32(&dc[2], 0.5f);
  PutF32(&dc[6], 0.25f);
  PutI16(&dc[36], 1);  // detection off
  PutI32(&dc[16], 17);
  PutF32(&dc[20], 1.5f);
  // \xA0 is a non-breaking space. The literal is split after it wherever a letter from a to f or a
  // digit follows, because a hex escape takes in all the hex digits after it.
  EXPECT_STREQ(Describe(HISTORY_DECLICK, dc),
               "Processing mode: stereo, music\xA0"
               "and\xA0speech.\r\nDetection off, Smoothing\xA0"
               "factor:\xA0"
               "0.500,\r\n"
               "Postfiltering\xA0"
               "factor:\xA0"
               "0.250, \r\nTotal number of interventions: 17,\r\n"
               "Processing time/play time ratio: 1.500.");

  std::vector<BYTE> dn(48, 0);
  PutF32(&dn[0], 0.75f);
  PutI16(&dn[4], 1);
  PutI16(&dn[6], 0);
  PutI16(&dn[8], 99);  // an index beyond the levels shows the last one
  PutI16(&dn[10], 2);
  // Nine bytes are the name without its terminator; the zeroed buffer supplies that.
  std::memcpy(&dn[12], "Tape hiss", 9);
  PutF32(&dn[44], 2.0f);
  EXPECT_STREQ(Describe(HISTORY_DENOISE, dn),
               "NoisePrint: Tape hiss, Weight: 0.75,\r\nSmoothing range: Small, Frame size: Very large,\r\n"
               "Frequency carving: None, Overlay: Normal,\r\nProcessing time / play time ratio: 2.00.");

  std::vector<BYTE> fade(12, 0);
  PutI32(&fade[0], 1500);
  PutI16(&fade[6], -40);
  EXPECT_STREQ(Describe(HISTORY_FADE_OUT, fade),
               "Fade type: logarithmic,\r\nFade time: 1500 ms,\r\nFinal level: -40 dB.");
  std::vector<BYTE> bp(14, 0);
  PutF32(&bp[0], 300.0f);
  PutF32(&bp[4], 3000.0f);
  PutI16(&bp[8], 12);
  EXPECT_STREQ(
    Describe(HISTORY_BANDPASS, bp),
    "Lower cutoff frequency:  300.0 Hz,\r\nHigher cutoff frequency: 3000.0 Hz,\r\nStopband attenuation: 12 "
    "dB/oct,\r\nLinear phase off.");
  // DeHum: a notcher record after 4 unused bytes; values beyond the fields' ranges are held to them.
  auto putF64 = [](BYTE* p, double d) {
    uint64_t u;
    // Copying the bits and storing the low half first gives the stored byte order whatever the
    // host's own order is.
    std::memcpy(&u, &d, 8);
    PutI32(p, int32_t(uint32_t(u)));
    PutI32(p + 4, int32_t(uint32_t(u >> 32)));
  };
  // All bytes from 4 on are overwritten below, so only the four unused ones keep 0xEE; a reader
  // starting at 0 would pick them up and show wrong values.
  std::vector<BYTE> hum(36, 0xEE);
  PutI32(&hum[4], 3);
  putF64(&hum[8], 50.0);
  putF64(&hum[16], 12.5);
  PutI32(&hum[24], 4096);
  PutI32(&hum[28], 1);
  PutI32(&hum[32], 2);
  EXPECT_STREQ(Describe(HISTORY_DEHUM, hum),
               "Frequency: 50 Hz, Multiplicity: 3, \r\nBandwidth: 12 %, Linear phase.");
  PutI32(&hum[4], -7);
  putF64(&hum[8], 1e300);
  // Converting a NaN or a value like 1e300 straight to an integer is undefined in C++, so the
  // range has to be applied first. Here 1e300 becomes 50000, NaN becomes 0 and the multiplicity of
  // -7 becomes 1.
  putF64(&hum[16], std::nan(""));
  PutI32(&hum[28], 0);
  EXPECT_STREQ(Describe(HISTORY_DEHUM, hum), "Frequency: 50000 Hz, Multiplicity: 1, \r\nBandwidth: 0 %.");
  EXPECT_STREQ(Describe(HISTORY_DUPLICATE, {}), "");
  EXPECT_STREQ(Describe(HISTORY_MAXIMIZE, {}), "before");  // Maximize leaves the text alone
}

TEST(HistoryItem, InformationTextListsProcessRecordsAndLocalKinds)
{
  CInfoFile info;
  std::unique_ptr<CHistoryItem> pItem(CHistoryItem::Create(HISTORY_DUPLICATE));
  // Duplicate has an empty description, so the expected text starts directly with the blank line
  // that precedes the first record.
  info.SetProcess(HISTORY_DUPLICATE, pItem.get());
  std::unique_ptr<CHistoryItem> pFade(CHistoryItem::Create(HISTORY_FADE_IN));
  info.AddRecord(HISTORY_FADE_IN, pFade.get());
  info.AddRecord(HISTORY_REVERSE, nullptr);
  info.AddLocalKind(HISTORY_LOWPASS);
  info.AddLocalKind(HISTORY_DEHISS);
  // A record with a description gets a colon and its text on the next lines, one without only its
  // name. The local kinds come last, in the order in which they were added.
  EXPECT_STREQ(info.DescribeProcessing(),
               "\r\n\r\nFade In:\r\nFade type: logarithmic,\r\nFade time: 0 ms,\r\nInitial level: 0 dB."
               "\r\n\r\nReverse\r\nLocal processing: LowPass Filter, DeHiss.");
}

}  // namespace
