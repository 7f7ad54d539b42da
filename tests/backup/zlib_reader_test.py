#!/usr/bin/env python3
"""Archives written by orvel-tool, at every level and across volumes, read
back by a reader of the layout written here from scratch, with Python's zlib
inflating each compressed block: any zlib reader must be able to read them.

Usage: zlib_reader_test.py ORVEL_TOOL
"""
import os
import random
import struct
import subprocess
import sys
import tempfile
import zlib

BLOCK = 16384


class Volumes:
    """The bytes of an archive's volumes, read in order as one stream."""

    def __init__(self, path):
        self.path = path
        self.data = open(path, "rb").read()
        self.at = 0

    def take(self, n):
        if self.at + n > len(self.data):
            raise AssertionError(f"{self.path} ends early")
        out = self.data[self.at:self.at + n]
        self.at += n
        return out

    def int32(self):
        return struct.unpack("<i", self.take(4))[0]

    def next_volume(self, number):
        self.__init__(os.path.splitext(self.path)[0] + "." + number)


def read_segment(archive, blocks):
    if archive.take(4) != b"EC2\0":
        raise AssertionError("no segment marker")
    out = b""
    while True:
        length = archive.int32()
        if length == 0:
            return out
        assert 0 < abs(length) <= BLOCK, f"block length {length}"
        data = archive.take(abs(length))
        if length < 0:
            out += data
            blocks["stored"] += 1
            continue
        inflater = zlib.decompressobj()
        plain = inflater.decompress(data)
        assert inflater.eof and not inflater.unused_data, "not one whole zlib stream"
        assert len(plain) <= BLOCK
        out += plain
        blocks["compressed"] += 1


def read_archive(path):
    """Returns {name: content} of the members (the file list included) and the block counts."""
    archive = Volumes(path)
    title = archive.take(archive.int32())
    archive.int32()  # total bytes
    archive.int32()  # file count
    members, blocks = {}, {"stored": 0, "compressed": 0}
    name = None
    while True:
        length = archive.int32()
        if length == 0:
            assert archive.at == len(archive.data), "bytes after the end"
            return title, members, blocks
        text = archive.take(length).decode("utf-8")
        if text.startswith("NEXT:DISK"):
            archive.next_volume(text[9:])
            members[name] += read_segment(archive, blocks)
            continue
        name = text
        archive.int32()  # date
        members[name] = read_segment(archive, blocks)


def main():
    tool = sys.argv[1]
    rng = random.Random(7)
    words = ["conta", "ativo", "passivo", "receita", "despesa", "saúde", "operadora", "provisão", "\r\n"]
    sources = {
        "planocontas.dat": " ".join(rng.choice(words) for _ in range(30000)).encode("utf-8"),
        "anexo.bin": rng.randbytes(50000),
        "vazio.dat": b"",
    }
    with tempfile.TemporaryDirectory() as work:
        folder = os.path.join(work, "dados")
        os.mkdir(folder)
        for name, content in sources.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(content)
        for level in ["fastest", "none", "default", "max"]:
            for max_size in [None, 60000]:
                archive = os.path.join(work, f"{level}-{max_size}", "copia.bck")
                os.mkdir(os.path.dirname(archive))
                command = [tool, "backup", "--level", level, "--title", "Cópia"]
                if max_size:
                    command += ["--max-size", str(max_size)]
                subprocess.run(command + [archive, os.path.join(folder, "*.*")], check=True)
                title, members, blocks = read_archive(archive)
                assert title == "Cópia".encode("utf-8"), title
                listed = members.pop("FILE:LIST").decode("utf-8").split("\r\n")
                assert len(listed) == len(sources) + 1 and listed[-1] == ""
                restored = {os.path.basename(name): content for name, content in members.items()}
                assert restored == sources, f"--level {level}: contents differ"
                assert blocks["stored"] >= 3, blocks  # the random attachment
                if level != "none":
                    assert blocks["compressed"] > 0, blocks
    print("archives read with Python's zlib: ok")


if __name__ == "__main__":
    main()
