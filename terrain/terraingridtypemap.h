#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The surface types of a grid's map samples, run-length coded: each row is a
// sequence of bytes count x 16 + type, count 1 to 15, and no run crosses the end
// of its row. Checkpoints every 64 columns bound the runs a lookup decodes.
namespace TerrainModel {

constexpr int TYPE_CHECKPOINT_SPACING = 64; // TypeRowCursor::Get shifts by 6
constexpr int MAX_RUN_LENGTH = 15;
// Rows and columns are stored in 16 bits by the coverage cache.
constexpr int MAX_MAP_SIDE = 65535;

// The decoder's state at a checkpoint column: the next data byte, and the run that
// covers the column with its count reduced to the samples still to come.
struct TypeCheckpoint {
	uint32_t NextByte = 0;
	uint8_t Run = 0;
};

class RunLengthTypeMap {
public:
	RunLengthTypeMap() = default;
	// Codes rows x columns samples (row-major; only the low 4 bits count).
	static RunLengthTypeMap Encode(const uint8_t* samples, int rows, int columns);
	// Takes coded rows from outside (the coverage cache) after checking that every
	// row's runs start inside data, have counts 1 to 15 and add up to exactly columns.
	// Throws Error naming source otherwise.
	static RunLengthTypeMap FromParts(int rows, int columns, std::vector<uint32_t> rowOffsets,
		std::vector<uint8_t> data, const char* source);

	int Rows() const { return RowCount; }
	int Columns() const { return ColumnCount; }
	const std::vector<uint32_t>& RowOffsets() const { return Offsets; }
	const std::vector<uint8_t>& Data() const { return Runs; }
	// (Columns - 1) / 64 checkpoints per row, at columns 64, 128, ...
	const std::vector<TypeCheckpoint>& RowIndex() const { return Checkpoints; }
	int CheckpointsPerRow() const { return ColumnCount > 0 ? (ColumnCount - 1) / TYPE_CHECKPOINT_SPACING : 0; }

	// The type of one sample; row and column must lie inside the map.
	uint8_t Get(int row, int column) const;
	// Every sample, unpacked: for tests and tools.
	std::vector<uint8_t> Decode() const;

	bool operator==(const RunLengthTypeMap& other) const
	{
		return RowCount == other.RowCount && ColumnCount == other.ColumnCount && Offsets == other.Offsets &&
			Runs == other.Runs;
	}

private:
	void BuildRowIndex();

	int RowCount = 0;
	int ColumnCount = 0;
	std::vector<uint32_t> Offsets;
	std::vector<uint8_t> Runs;
	std::vector<TypeCheckpoint> Checkpoints;

	friend class TypeRowCursor;
};

// Reads the types of one row at rising columns without decoding it again from the
// start each time. A column left of the current run, or past the next checkpoint,
// seeks again.
class TypeRowCursor {
public:
	TypeRowCursor() = default;
	TypeRowCursor(const RunLengthTypeMap& map, int row) { Reset(map, row); }
	void Reset(const RunLengthTypeMap& map, int row);
	// column must lie inside the row.
	uint8_t Get(int column)
	{
		if (column < RunStart || (column >> 6) > (RunEnd >> 6)) Seek(column);
		while (column >= RunEnd) Advance();
		return Type;
	}

private:
	void Seek(int column);
	void Advance()
	{
		const uint8_t run = Data[NextByte++];
		RunStart = RunEnd;
		RunEnd += run >> 4;
		Type = run & 15;
	}

	const RunLengthTypeMap* Map = nullptr;
	const uint8_t* Data = nullptr;
	int Row = 0;
	uint32_t NextByte = 0;
	int RunStart = 0;
	int RunEnd = 0;
	uint8_t Type = 0;
};

} // namespace TerrainModel
