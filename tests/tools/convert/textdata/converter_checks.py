# SPDX-License-Identifier: GPL-2.0-or-later
"""Checks that the text asset converters reject faulty sources and pack what they accept."""

import os
import sys
import tempfile
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..")
sys.path.insert(0, os.path.join(ROOT, "tools", "convert", "textdata"))

import convert_boss_screen  # noqa: E402
import convert_font  # noqa: E402
import convert_tasks  # noqa: E402
from cpp_source import AssetError  # noqa: E402

TASKS = os.path.join(ROOT, "assets", "tasks", "tasks.txt")
EXPECTED = os.path.join(ROOT, "assets", "tasks", "expected.txt")
PAGE_TEXT = os.path.join(ROOT, "assets", "boss_screen", "text.txt")
PAGE_ATTRIBUTES = os.path.join(ROOT, "assets", "boss_screen", "attributes.txt")


class Scratch(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.folder.cleanup()

    def write(self, name, text):
        path = os.path.join(self.folder.name, name)
        with open(path, "w", encoding="utf-8") as out:
            out.write(text)
        return path


class FontTest(Scratch):
    GLYPH_A = "glyph 41 A\n" + "\n".join(["#+....."] + ["......."] * 6) + "\n"

    def test_packs_two_bits_per_pixel_first_pixel_lowest(self):
        height, glyphs = convert_font.parse_font(self.write("f.txt", "height 7\n" + self.GLYPH_A))
        stream = convert_font.font_stream(height, glyphs)
        self.assertEqual(stream[:5], bytes([7, 0x41, 7, 13, 0b1001]))
        self.assertEqual(len(stream), 1 + 3 + 13 + 3)
        self.assertEqual(stream[-3], 0xFF)

    def test_a_record_without_bitmap_keeps_its_width(self):
        height, glyphs = convert_font.parse_font(
            self.write("f.txt", "height 7\nglyph 04 ctrl width 149 empty\n"))
        self.assertEqual(convert_font.font_stream(height, glyphs), bytes([7, 4, 149, 0, 255, 0, 0]))

    def test_rejects_faulty_glyph_maps(self):
        faults = {
            "ragged row": self.GLYPH_A.replace("#+.....", "#+...."),
            "six rows": "glyph 41 A\n" + "\n".join(["......."] * 6) + "\n",
            "unknown pixel": self.GLYPH_A.replace("#+", "#x"),
            "code FFh": self.GLYPH_A.replace("glyph 41", "glyph FF"),
        }
        for name, glyph in faults.items():
            with self.subTest(name):
                with self.assertRaises(AssetError):
                    convert_font.parse_font(self.write("f.txt", "height 7\n" + glyph))


class TasksTest(Scratch):
    def setUp(self):
        super().setUp()
        with open(TASKS, encoding="utf-8") as source:
            self.tasks = source.read()
        with open(EXPECTED, encoding="utf-8") as source:
            self.expected = source.read()

    def check(self, tasks, expected):
        parsed = convert_tasks.parse_tasks(self.write("tasks.txt", tasks))
        table = convert_tasks.parse_expected(self.write("expected.txt", expected))
        for task in parsed:
            convert_tasks.check_task("tasks.txt", task, table[task.number])
        return parsed

    def test_the_real_layouts_pass_and_pack_the_even_column_low(self):
        tasks = self.check(self.tasks, self.expected)
        record = convert_tasks.task_record(tasks[8])
        self.assertEqual(len(record), 90)
        self.assertEqual(record[4], 0x12)
        self.assertEqual(record[-5:], bytes([0xA1, 0xAA, 0xAA, 0xAA, 0x1A]))

    def test_a_count_that_differs_from_the_table_fails(self):
        # Task 2's staircase loses one rock.
        tasks = self.tasks.replace("CCCCCCCCC0  ; row 23", "CCCCCCCC00  ; row 23", 1)
        with self.assertRaisesRegex(AssetError, "rocks 29"):
            self.check(tasks, self.expected)

    def test_rock_rows_must_match_the_goal_count(self):
        # Task 2's 30 rocks moved so that they fill five rows instead of four.
        staircase = "CCCCCC0000\nCCCCCCC000\nCCCCCCCC00\nCCCCCCCCC0  ; row 23"
        five_rows = "CCCCCC0000\nCCCCCC0000\nCCCCCC0000\nCCCCCC0000\nCCCCCC0000  ; row 23"
        start = self.tasks.index("task 2\n")
        block = self.tasks[start:self.tasks.index("task 3\n")]
        lines = block.replace(staircase, five_rows).split("\n")
        del lines[lines.index("0000000000  ; row 15") + 1]
        tasks = self.tasks.replace(block, "\n".join(lines))
        with self.assertRaisesRegex(AssetError, "5 rows hold rocks"):
            self.check(tasks, self.expected)

    def test_a_full_row_fails(self):
        expected = self.expected.replace("0x40          0     30", "0x40          0     31", 1)
        tasks = self.tasks.replace("CCCCCCCCC0  ; row 23", "CCCCCCCCCC  ; row 23", 1)
        with self.assertRaisesRegex(AssetError, "row 23 is full"):
            self.check(tasks, expected)

    def test_tasks_out_of_order_fail(self):
        with self.assertRaises(AssetError):
            self.check(self.tasks.replace("task 3\n", "task 4\n", 1), self.expected)


class BossScreenTest(Scratch):
    def test_the_page_fills_four_kilobytes_with_blank_cells_at_the_end(self):
        page = convert_boss_screen.page_bytes(PAGE_TEXT, PAGE_ATTRIBUTES)
        self.assertEqual(len(page), 4096)
        self.assertEqual(page[4000:], bytes([0x20, 0x07]) * 48)

    def test_rejects_a_short_line_and_an_unknown_colour(self):
        with open(PAGE_TEXT, encoding="ascii") as source:
            text = source.read()
        with open(PAGE_ATTRIBUTES, encoding="ascii") as source:
            attributes = source.read()
        short = self.write("text.txt", text.replace("9% |", "9%|", 1))
        with self.assertRaises(AssetError):
            convert_boss_screen.page_bytes(short, PAGE_ATTRIBUTES)
        unknown = self.write("attributes.txt", attributes.replace("|cccc", "|zccc", 1))
        with self.assertRaisesRegex(AssetError, "legend"):
            convert_boss_screen.page_bytes(PAGE_TEXT, unknown)


if __name__ == "__main__":
    unittest.main()
