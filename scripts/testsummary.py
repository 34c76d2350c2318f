#!/usr/bin/env python3
"""Reads the JUnit file of a ctest run (ctest --output-junit) and prints how
many tests ran, passed, failed and were skipped, and why each skipped one
skipped: the SKIP lines it printed (Qt Test's "SKIP   :" lines, a test
script's "SKIP (scenario): ..."), or CTest's own word where it printed none.

    testsummary.py JUNIT_FILE
"""
import sys
import xml.etree.ElementTree as ET


def reasons(case):
    out = case.find('system-out')
    lines = (out.text or '') if out is not None else ''
    found = []
    for line in lines.splitlines():
        line = line.strip()
        if line.startswith('SKIP   :'):
            found.append(line[len('SKIP   :'):].strip())
        elif line.startswith('SKIP ('):
            found.append(line.split('): ', 1)[-1])
        elif line.startswith('SKIP: '):
            found.append(line[len('SKIP: '):])
    if not found:
        skipped = case.find('skipped')
        found.append(skipped.get('message', 'no reason given') if skipped is not None else 'no reason given')
    return found


def main():
    root = ET.parse(sys.argv[1]).getroot()
    cases = list(root.iter('testcase'))
    passed, failed, skipped = [], [], []
    for case in cases:
        if case.find('skipped') is not None or case.get('status') in ('notrun', 'disabled'):
            skipped.append(case)
        elif case.find('failure') is not None or case.get('status') == 'fail':
            failed.append(case)
        else:
            passed.append(case)
    ran = len(passed) + len(failed)
    print(f'{len(cases)} tests: {ran} run, {len(passed)} passed, {len(failed)} failed, {len(skipped)} skipped')
    for case in skipped:
        print(f'  skipped {case.get("name")}:')
        for reason in reasons(case):
            print(f'    {reason}')
    for case in failed:
        print(f'  FAILED {case.get("name")}')


if __name__ == '__main__':
    main()
