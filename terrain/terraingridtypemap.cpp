/*
 * Packs rows of surface types into run bytes and looks samples up again without unpacking a whole
 * row. Encode and FromParts both finish with BuildRowIndex, which records the decoder's state
 * every 64 columns. TypeRowCursor seeks to such a checkpoint and then steps run by run. It reads
 * the data without bounds checks, relying on rows whose runs add up to the column count.
 */
#include "terrain/terraingridtypemap.h"

#include "core/error.h"

#include <climits>

namespace TerrainModel {

RunLengthTypeMap RunLengthTypeMap::Encode(const uint8_t* samples, int rows, int columns)
{
	// The side limit also keeps row offsets within 32 bits: 65535 x 65535 samples need at most
	// that many run bytes.
	if (rows < 0 || columns < 0 || rows > MAX_MAP_SIDE || columns > MAX_MAP_SIDE)
		throw Error::Format("Can't code a type map of %d x %d samples", columns, rows);
	RunLengthTypeMap map;
	map.RowCount = rows;
	map.ColumnCount = columns;
	map.Offsets.resize(rows);
	for (int r = 0; r < rows; r++) {
		map.Offsets[r] = uint32_t(map.Runs.size());
		const uint8_t* row = samples + size_t(r) * columns;
		for (int c = 0; c < columns;) {
			const uint8_t type = row[c] & 15;
			int count = 1;
			while (c + count < columns && count < MAX_RUN_LENGTH && (row[c + count] & 15) == type) count++;
			// Twenty samples of type 3 become 15 x 16 + 3 = 243 and 5 x 16 + 3 = 83.
			map.Runs.push_back(uint8_t(count * 16 + type));
			c += count;
		}
	}
	map.BuildRowIndex();
	return map;
}

RunLengthTypeMap RunLengthTypeMap::FromParts(int rows, int columns, std::vector<uint32_t> rowOffsets,
	std::vector<uint8_t> data, const char* source)
{
	if (rows < 0 || columns < 0 || rows > MAX_MAP_SIDE || columns > MAX_MAP_SIDE)
		throw Error::Format("%s: type map of %d x %d samples", source, columns, rows);
	if (rowOffsets.size() != size_t(rows))
		throw Error::Format("%s: %zu row offsets for %d rows", source, rowOffsets.size(), rows);
	if (data.size() > UINT32_MAX) throw Error::Format("%s: type map data of %zu bytes", source, data.size());
	for (int r = 0; r < rows; r++) {
		size_t at = rowOffsets[r];
		int column = 0;
		while (column < columns) {
			if (at >= data.size())
				throw Error::Format("%s: type map row %d runs past the end of its data", source, r);
			const int count = data[at++] >> 4;
			if (count == 0) throw Error::Format("%s: type map row %d holds a run of length 0", source, r);
			column += count;
		}
		// A run crossing the row's end is caught here: two runs of 15 reach 30 in a row of 20
		// columns.
		if (column != columns)
			throw Error::Format("%s: type map row %d has runs of %d samples for %d columns", source, r, column, columns);
	}
	RunLengthTypeMap map;
	map.RowCount = rows;
	map.ColumnCount = columns;
	map.Offsets = std::move(rowOffsets);
	map.Runs = std::move(data);
	map.BuildRowIndex();
	return map;
}

void RunLengthTypeMap::BuildRowIndex()
{
	const int perRow = CheckpointsPerRow();
	Checkpoints.assign(size_t(RowCount) * perRow, TypeCheckpoint{});
	for (int r = 0; r < RowCount && perRow > 0; r++) {
		uint32_t next = Offsets[r];
		int runEnd = 0;
		uint8_t type = 0;
		for (int k = 1; k <= perRow; k++) {
			const int column = k * TYPE_CHECKPOINT_SPACING;
			// Stops at the run that covers the checkpoint column. That column is at most
			// ColumnCount - 1, so the loop stays within the row's runs.
			while (runEnd <= column) {
				const uint8_t run = Runs[next++];
				runEnd += run >> 4;
				type = run & 15;
			}
			// The remainder is 1 to 15 and fits the count bits. In a row of type 3 coded as runs
			// of 15, the fifth run covers 60 to 74, so column 64 stores 11 x 16 + 3 = 179.
			Checkpoints[size_t(r) * perRow + k - 1] = TypeCheckpoint{next, uint8_t((runEnd - column) * 16 + type)};
		}
	}
}

uint8_t RunLengthTypeMap::Get(int row, int column) const
{
	TypeRowCursor cursor(*this, row);
	return cursor.Get(column);
}

std::vector<uint8_t> RunLengthTypeMap::Decode() const
{
	std::vector<uint8_t> samples(size_t(RowCount) * ColumnCount);
	for (int r = 0; r < RowCount; r++) {
		TypeRowCursor cursor(*this, r);
		// Columns rise by one, so the cursor seeks once per row and then only advances.
		for (int c = 0; c < ColumnCount; c++) samples[size_t(r) * ColumnCount + c] = cursor.Get(c);
	}
	return samples;
}

// Keeps pointers into the map, which must outlive the cursor and stay unchanged while it is used.
void TypeRowCursor::Reset(const RunLengthTypeMap& map, int row)
{
	Map = &map;
	Data = map.Runs.data();
	Row = row;
	// No run yet: the first Get seeks, from the nearest checkpoint.
	RunStart = INT_MAX;
	RunEnd = INT_MAX;
}

void TypeRowCursor::Seek(int column)
{
	const int perRow = Map->CheckpointsPerRow();
	int k = column / TYPE_CHECKPOINT_SPACING;
	if (k > perRow) k = perRow;
	if (k == 0) {
		// Before the first checkpoint an empty run at column 0 makes Get advance from the row's
		// first byte, which also sets Type.
		NextByte = Map->Offsets[Row];
		RunStart = 0;
		RunEnd = 0;
		return;
	}
	const TypeCheckpoint& cp = Map->Checkpoints[size_t(Row) * perRow + k - 1];
	NextByte = cp.NextByte;
	// The checkpoint column, not the run's true start, so a later lookup left of it seeks again.
	RunStart = k * TYPE_CHECKPOINT_SPACING;
	RunEnd = RunStart + (cp.Run >> 4);
	Type = cp.Run & 15;
}

} // namespace TerrainModel
