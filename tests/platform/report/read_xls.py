#!/usr/bin/env python3
"""Reads an .xls file the way the tests check it, independently of the writer.

Prints, one fact a line:
  FAIL <reason>             the file breaks a rule of the format (exit status 1)
  WARN <text>               anything xlrd logged while reading (there should be nothing)
  AUDIT <name> <value>      facts of the layout: fat_sectors, difat_sectors,
                            workbook_bytes, sst_unique, sst_records
  SHEET <json name> <rows> <columns>
  NUMBER <row> <column> <repr of the float>
  TEXT <row> <column> <json text>
  ERROR <row> <column> <error code>
  OTHER <row> <column> <cell type>

The compound document is audited first (header, DIFAT chain, FAT marks,
every sector used once, the directory, the stream's chain and size), then
the BIFF records (record sizes, SST strings across CONTINUE records, the
ExtSST index, the sheet offset), then xlrd reads the cells.
"""

import io
import json
import math
import struct
import sys

import xlrd

SECTOR = 512
FREESECT, ENDOFCHAIN, FATSECT, DIFSECT = 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD, 0xFFFFFFFC
MAX_BODY = 8224


class Fail(Exception):
    pass


def need(condition, reason):
    if not condition:
        raise Fail(reason)


def u32s(data):
    return list(struct.unpack("<%dI" % (len(data) // 4), data))


def audit_compound(data, facts):
    need(len(data) % SECTOR == 0 and len(data) >= 3 * SECTOR, "file size %d is not whole sectors" % len(data))
    need(data[:8] == b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", "signature")
    minor, major, order, shift, mini = struct.unpack("<HHHHH", data[24:34])
    need((minor, major, order, shift, mini) == (0x3E, 3, 0xFFFE, 9, 6), "header versions or sector sizes")
    (dir_sectors, fat_count, dir_first, _, cutoff, minifat_first, minifat_count, difat_first,
     difat_count) = struct.unpack("<9I", data[40:76])
    need(dir_sectors == 0 and cutoff == 4096, "directory sector count or mini stream cutoff")
    need(minifat_first == ENDOFCHAIN and minifat_count == 0, "a mini FAT where none is expected")
    sectors = len(data) // SECTOR - 1

    def sector(n):
        need(n < sectors, "sector %d beyond the file" % n)
        return data[SECTOR * (n + 1):SECTOR * (n + 2)]

    owner = [None] * sectors

    def own(n, what):
        need(n < sectors, "%s sector %d beyond the file" % (what, n))
        need(owner[n] is None, "sector %d used as %s and as %s" % (n, owner[n], what))
        owner[n] = what

    difat = u32s(data[76:512])
    next_difat, seen_difat = difat_first, []
    while next_difat != ENDOFCHAIN:
        own(next_difat, "DIFAT")
        seen_difat.append(next_difat)
        entries = u32s(sector(next_difat))
        difat += entries[:-1]
        next_difat = entries[-1]
    need(len(seen_difat) == difat_count, "DIFAT chain of %d sectors, header says %d" % (len(seen_difat), difat_count))
    need(all(e == FREESECT for e in difat[fat_count:]), "DIFAT entries after the last FAT sector are not free")
    fat_sectors = difat[:fat_count]
    fat = []
    for n in fat_sectors:
        own(n, "FAT")
        fat += u32s(sector(n))
    need(len(fat) >= sectors, "FAT shorter than the file")
    for n in fat_sectors:
        need(fat[n] == FATSECT, "FAT sector %d not marked FATSECT" % n)
    for n in seen_difat:
        need(fat[n] == DIFSECT, "DIFAT sector %d not marked DIFSECT" % n)
    need(all(e == FREESECT for e in fat[sectors:]), "FAT entries beyond the file are not free")

    def chain(first, what):
        out, n = [], first
        while n != ENDOFCHAIN:
            own(n, what)
            out.append(n)
            n = fat[n]
        return out

    directory = b"".join(sector(n) for n in chain(dir_first, "directory"))
    entries = [directory[i:i + 128] for i in range(0, len(directory), 128)]

    def entry(i):
        e = entries[i]
        name_bytes = struct.unpack("<H", e[64:66])[0]
        name = e[:max(name_bytes - 2, 0)].decode("utf-16-le")
        kind = e[66]
        left, right, child = struct.unpack("<3I", e[68:80])
        start, size = struct.unpack("<IQ", e[116:128])
        return name, kind, left, right, child, start, size

    root = entry(0)
    need(root[0] == "Root Entry" and root[1] == 5, "root entry")
    workbook = entry(root[4])
    need(workbook[0] == "Workbook" and workbook[1] == 2, "the root's child is not the Workbook stream")
    size = workbook[6]
    need(size >= 4096, "Workbook stream of %d bytes belongs in the mini stream" % size)
    stream_chain = chain(workbook[5], "Workbook")
    need(len(stream_chain) == (size + SECTOR - 1) // SECTOR, "Workbook chain length does not fit its size")
    unused = [n for n in range(sectors) if owner[n] is None]
    need(not unused, "sectors %s belong to nothing" % unused[:5])
    facts += [("fat_sectors", fat_count), ("difat_sectors", difat_count), ("workbook_bytes", size)]
    return b"".join(sector(n) for n in stream_chain)[:size]


def records(stream, at):
    while at + 4 <= len(stream):
        kind, length = struct.unpack("<HH", stream[at:at + 4])
        need(length <= MAX_BODY, "record 0x%04X at %d is %d bytes long" % (kind, at, length))
        need(at + 4 + length <= len(stream), "record 0x%04X at %d runs past the stream" % (kind, at))
        yield at, kind, stream[at + 4:at + 4 + length]
        at += 4 + length


class SstReader:
    """Reads the strings of an SST and its CONTINUE records, noting where each begins."""

    def __init__(self, pieces):
        self.pieces = pieces  # (stream position of the record, body)
        self.piece, self.at = 0, 8
        self.starts = []

    def left(self):
        return len(self.pieces[self.piece][1]) - self.at

    def take(self, n):
        need(self.left() >= n, "SST: a string header or character is cut by a record end")
        data = self.pieces[self.piece][1][self.at:self.at + n]
        self.at += n
        return data

    def next_piece(self):
        self.piece += 1
        self.at = 0
        need(self.piece < len(self.pieces), "SST: strings run past the last CONTINUE record")

    def string(self):
        if self.left() == 0:
            self.next_piece()
        position, _ = self.pieces[self.piece]
        self.starts.append((position + 4 + self.at, 4 + self.at))
        count, flags = struct.unpack("<HB", self.take(3))
        need(flags & ~1 == 0, "SST: rich text or phonetic flags set")
        width = 2 if flags & 1 else 1
        need(count == 0 or self.left() >= width, "SST: header and first character split")
        parts, have = [], 0
        while have < count:
            if self.left() == 0:
                self.next_piece()
                flags = self.take(1)[0]
                need(flags in (0, 1), "SST: bad flags at the start of a CONTINUE record")
                width = 2 if flags else 1
            n = min(count - have, self.left() // width)
            need(n > 0, "SST: a character cut by a record end")
            raw = self.take(n * width)
            parts.append(raw.decode("utf-16-le") if width == 2 else raw.decode("latin-1"))
            have += n
        return "".join(parts)


def audit_biff(stream, facts):
    walk = records(stream, 0)
    sheet_offsets, sst_pieces, extsst, globals_end = [], [], None, None
    previous = None
    for at, kind, body in walk:
        if kind == 0x0085:
            sheet_offsets.append(struct.unpack("<I", body[:4])[0])
        elif kind == 0x00FC:
            sst_pieces = [(at, body)]
        elif kind == 0x003C:
            need(previous in (0x00FC, 0x003C), "CONTINUE after record 0x%04X" % (previous or 0))
            sst_pieces.append((at, body))
        elif kind == 0x00FF:
            extsst = body
        elif kind == 0x000A:
            globals_end = at + 4
            break
        previous = kind
    need(globals_end is not None, "no EOF ends the workbook globals")
    need(sst_pieces and extsst is not None, "SST or ExtSST missing")
    total, unique = struct.unpack("<II", sst_pieces[0][1][:8])
    reader = SstReader(sst_pieces)
    strings = [reader.string() for _ in range(unique)]
    need(reader.piece == len(sst_pieces) - 1 and reader.left() == 0, "SST: bytes left after cstUnique strings")
    dsst = struct.unpack("<H", extsst[:2])[0]
    buckets = [struct.unpack("<IH", extsst[2 + 8 * i:8 + 8 * i]) for i in range((len(extsst) - 2) // 8)]
    need(dsst >= 8 and len(buckets) == (unique + dsst - 1) // dsst, "ExtSST bucket count")
    for i, bucket in enumerate(buckets):
        need(bucket == reader.starts[i * dsst], "ExtSST bucket %d points at %s, string is at %s"
             % (i, bucket, reader.starts[i * dsst]))
    need(sheet_offsets == [globals_end], "the sheet does not follow the globals (BOUNDSHEET %s)" % sheet_offsets)
    sheet_end, labels = None, 0
    for at, kind, body in records(stream, globals_end):
        if at == globals_end:
            need(kind == 0x0809 and struct.unpack("<H", body[2:4])[0] == 0x10, "no worksheet BOF at the sheet offset")
        if kind == 0x00FD:
            labels += 1
            need(struct.unpack("<I", body[6:10])[0] < unique, "LABELSST beyond the SST")
        if kind == 0x000A:
            sheet_end = at + 4
            break
    need(sheet_end is not None, "no EOF ends the worksheet")
    need(stream[sheet_end:].strip(b"\0") == b"", "data after the worksheet's EOF")
    need(total == labels, "SST counts %d references, the sheet has %d" % (total, labels))
    facts += [("sst_unique", unique), ("sst_records", len(sst_pieces))]
    return strings


def cells(path, out):
    log = io.StringIO()
    book = xlrd.open_workbook(path, formatting_info=True, ragged_rows=True, logfile=log)
    for line in log.getvalue().splitlines():
        out.append("WARN " + line)
    for sheet in book.sheets():
        out.append("SHEET %s %d %d" % (json.dumps(sheet.name, ensure_ascii=False), sheet.nrows, sheet.ncols))
        for r in range(sheet.nrows):
            for c, (kind, value) in enumerate(zip(sheet.row_types(r), sheet.row_values(r))):
                if kind in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                    continue
                if kind == xlrd.XL_CELL_NUMBER:
                    out.append("NUMBER %d %d %r" % (r, c, value))
                elif kind == xlrd.XL_CELL_TEXT:
                    out.append("TEXT %d %d %s" % (r, c, json.dumps(value, ensure_ascii=False)))
                elif kind == xlrd.XL_CELL_ERROR:
                    out.append("ERROR %d %d %d" % (r, c, value))
                else:
                    out.append("OTHER %d %d %d" % (r, c, kind))


def main():
    path = sys.argv[1]
    out, facts = [], []
    try:
        with open(path, "rb") as f:
            data = f.read()
        audit_biff(audit_compound(data, facts), facts)
    except Fail as failure:
        print("FAIL " + str(failure))
        return 1
    out += ["AUDIT %s %d" % fact for fact in facts]
    cells(path, out)
    sys.stdout.write("\n".join(out) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
